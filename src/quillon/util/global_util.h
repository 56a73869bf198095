#pragma once

#include "quillon/util/random.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// A text prepared once for the natural order: lower-cased code units and the
// pinyin key of each, so that sorting compares without converting again.
struct MyNaturalKey {
    QString lower;
    QList<std::optional<QString>> keys;
    qsizetype length = 0; // of the original text
};

class MyGlobalUtil_c {
public:
    // Natural order: digit runs as numbers, Chinese characters by their pinyin.
    static int stringCompareToWithNum(const QString &a, const QString &b);
    static MyNaturalKey naturalKey(const QString &text);
    static int compareNaturalKeys(const MyNaturalKey &a, const MyNaturalKey &b);
    // The sort key of one lower-case character: itself for a-z, the pinyin of a Han character.
    static std::optional<QString> getFirstWordPinyin(const QString &character);

    // Stable merge sort; safe with any comparison.
    template<typename T>
    static QList<T> mergeSort(QList<T> &list, const std::function<int(const T &, const T &)> &compare)
    {
        if (list.size() <= 1)
            return list;
        if (list.size() == 2) {
            if (compare(list.first(), list.last()) > 0)
                list.swapItemsAt(0, 1);
            return list;
        }
        const qsizetype half = list.size() / 2;
        QList<T> left = list.mid(0, half);
        QList<T> right = list.mid(half);
        QList<T> l = mergeSort(left, compare);
        QList<T> r = mergeSort(right, compare);
        QList<T> out;
        out.reserve(list.size());
        qsizetype i = 0, j = 0;
        while (i < l.size() && j < r.size()) {
            if (compare(l[i], r[j]) > 0)
                out.push_back(r[j++]);
            else
                out.push_back(l[i++]);
        }
        while (i < l.size())
            out.push_back(l[i++]);
        while (j < r.size())
            out.push_back(r[j++]);
        return out;
    }

    // Sorts items by the natural order of a text taken from each; each text's key is computed once.
    template<typename T>
    static QList<T> sortNatural(const QList<T> &items, const std::function<QString(const T &)> &textOf,
                                bool descending = false)
    {
        QList<MyNaturalKey> keys;
        keys.reserve(items.size());
        QList<qsizetype> order;
        order.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            keys.push_back(naturalKey(textOf(items[i])));
            order.push_back(i);
        }
        std::function<int(const qsizetype &, const qsizetype &)> cmp = [&keys, descending](qsizetype a, qsizetype b) {
            const int c = compareNaturalKeys(keys[a], keys[b]);
            return descending ? -c : c;
        };
        const auto sorted = mergeSort(order, cmp);
        QList<T> out;
        out.reserve(items.size());
        for (qsizetype k : sorted)
            out.push_back(items[k]);
        return out;
    }

    static QString toUnixStandardPath(const QString &path);
    static std::optional<QUrl> tryParseFullUri(const QString &text);

    static QColor awaySetColor(const QColor &c);
    static QColor shiftColor(const QColor &c, int delta);
    static QColor nearSetColor(const std::optional<QColor> &c, const QColor &reference, int distance);

    // The size a text takes in a font, laid out without a width limit, at most maxLines lines.
    static QSizeF countTextWidgetSize(const QString &text, const QFont &font, int maxLines = 29);

    static MyRandom &random() { return MyRandom::get(); }
};
