/*
 * Declares stateless converters between values and text, all static, so no object is needed. The
 * templates have their bodies here because callers instantiate them with their own types, and they
 * leave the mapping of each value to a function the caller passes. With the defaults, a duration
 * prints as padded clock text joined by colons.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>
#include <optional>

// hhMMSS shows hours only from one hour on, AutoHM drops zero parts and seconds, and MMSS lets
// minutes pass 59: with Symbol, 3725 seconds gives 01:02:05, 1:2 and 62:05.
enum class MyFormatDurationType_e { hhMMSS, AutoHM, MMSS };
enum class MySeparatorType_e { Char, Symbol };

// Values to display texts, and lenient texts to values.
class MyParse_c {
public:
    static QString formatNumStr(qint64 count);
    static QString formatDurationToStr(qint64 durationUs,
                                       MyFormatDurationType_e type = MyFormatDurationType_e::hhMMSS,
                                       MySeparatorType_e separator = MySeparatorType_e::Symbol);
    static std::optional<QString> tryFormatDurationToStr(std::optional<qint64> durationUs);
    static QString formatFileSizeToStr(qint64 bytes);
    static std::optional<QString> tryFormatFileSizeToStr(std::optional<qint64> bytes);

    static QList<qint64> parseListDynamicToInt(const QVariantList &values);
    static std::optional<QList<qint64>> tryParseStringToListInt(const QString &text);
    // E cannot be deduced from a lambda, so callers passing one must name E.
    template<typename E>
    static std::optional<E> parseIntStr2Enum(const std::optional<QString> &text,
                                             const std::function<std::optional<E>(qint64)> &toEnum)
    {
        if (!text)
            return std::nullopt;
        bool ok = false;
        const qint64 v = text->toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return toEnum(v);
    }
    template<typename V>
    static QList<qint64> parseListItemToInt(const QList<V> &list, const std::function<qint64(const V &)> &f)
    {
        QList<qint64> out;
        out.reserve(list.size());
        for (const auto &v : list)
            out.push_back(f(v));
        return out;
    }
    // Values that f does not map are left out, so unlike parseListItemToInt the result may be
    // shorter than the input.
    template<typename E>
    static QList<E> parseListIntToEnum(const QList<qint64> &list, const std::function<std::optional<E>(qint64)> &f)
    {
        QList<E> out;
        for (qint64 v : list)
            if (auto e = f(v))
                out.push_back(*e);
        return out;
    }

    static QString parseColor2String(const QColor &color);
    static std::optional<QColor> parseString2Color(const std::optional<QString> &text);
    static QTime parseMinute2TimeOfDay(int minutes);

    static QString logName(MyFormatDurationType_e type);
    static QString logName(MySeparatorType_e type);
};
