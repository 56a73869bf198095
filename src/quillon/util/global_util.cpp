#include "quillon/util/global_util.h"

#include "quillon/util/pinyin.h"

#include <QFontMetricsF>
#include <QRegularExpression>

namespace {

bool isDigitUnit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The natural order over any two prepared texts; `A` gives size(), unit(i) (lower-cased
// code unit) and key(i) (pinyin key of that unit). A strict weak order, so any sort may
// use it: the texts are compared as runs of digits and single characters, by
// 1. the runs: digits before everything else, digit runs by their value, characters
//    without a key by their unit and before those with one, keyed ones by their key,
//    and a text that is the start of the other first;
// 2. then the lengths of equal-valued digit runs, the shorter first ("1" before "01");
// 3. then the lower-cased text itself, so only texts equal but for case are equal.
template<typename A, typename B>
int naturalCompare(const A &a, const B &b)
{
    const qsizetype la = a.size(), lb = b.size();
    int byRunLength = 0;
    qsizetype i = 0, j = 0;
    while (i < la && j < lb) {
        const char16_t ca = a.unit(i), cb = b.unit(j);
        const bool da = isDigitUnit(ca), db = isDigitUnit(cb);
        if (da != db)
            return da ? -1 : 1;
        if (da) {
            qsizetype ei = i, ej = j;
            while (ei < la && isDigitUnit(a.unit(ei)))
                ++ei;
            while (ej < lb && isDigitUnit(b.unit(ej)))
                ++ej;
            // the value: leading zeros aside, the longer run is the larger, else the first differing digit
            qsizetype si = i, sj = j;
            while (si < ei && a.unit(si) == u'0')
                ++si;
            while (sj < ej && b.unit(sj) == u'0')
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (; si < ei; ++si, ++sj)
                if (a.unit(si) != b.unit(sj))
                    return a.unit(si) < b.unit(sj) ? -1 : 1;
            if (byRunLength == 0 && ei - i != ej - j)
                byRunLength = ei - i < ej - j ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (ca != cb) {
            const auto &ka = a.key(i);
            const auto &kb = b.key(j);
            if (ka.has_value() != kb.has_value())
                return ka ? 1 : -1;
            if (!ka)
                return ca < cb ? -1 : 1;
            if (const int c = ka->compare(*kb))
                return c < 0 ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i < la || j < lb)
        return i < la ? 1 : -1;
    if (byRunLength != 0)
        return byRunLength;
    for (qsizetype k = 0; k < qMin(la, lb); ++k)
        if (a.unit(k) != b.unit(k))
            return a.unit(k) < b.unit(k) ? -1 : 1;
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

std::optional<QString> keyOfUnit(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return QString(QChar(c));
    if (c < 0x80)
        return std::nullopt;
    return Pinyin::ofHan(c);
}

struct RawText {
    const QString &s;
    qsizetype size() const { return s.size(); }
    char16_t unit(qsizetype i) const { return s[i].toLower().unicode(); }
    std::optional<QString> key(qsizetype i) const { return keyOfUnit(unit(i)); }
};

struct KeyedText {
    const MyNaturalKey &k;
    qsizetype size() const { return k.length; }
    char16_t unit(qsizetype i) const { return k.lower[i].unicode(); }
    const std::optional<QString> &key(qsizetype i) const { return k.keys[i]; }
};

} // namespace

int MyGlobalUtil_c::stringCompareToWithNum(const QString &a, const QString &b)
{
    return naturalCompare(RawText{a}, RawText{b});
}

MyNaturalKey MyGlobalUtil_c::naturalKey(const QString &text)
{
    MyNaturalKey k;
    k.length = text.size();
    k.lower.resize(text.size());
    k.keys.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].toLower().unicode();
        k.lower[i] = QChar(u);
        k.keys[i] = keyOfUnit(u);
    }
    return k;
}

int MyGlobalUtil_c::compareNaturalKeys(const MyNaturalKey &a, const MyNaturalKey &b)
{
    return naturalCompare(KeyedText{a}, KeyedText{b});
}

std::optional<QString> MyGlobalUtil_c::getFirstWordPinyin(const QString &character)
{
    if (character.isEmpty())
        return std::nullopt;
    return keyOfUnit(character.front().unicode());
}

QString MyGlobalUtil_c::toUnixStandardPath(const QString &path)
{
    static const QRegularExpression runs(QStringLiteral(R"(/{2,}|\\+)"));
    QString out = path;
    out.replace(runs, QStringLiteral("/"));
    return out;
}

std::optional<QUrl> MyGlobalUtil_c::tryParseFullUri(const QString &text)
{
    // tolerant: a space or other unsafe character in a path is encoded, as links carry them
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

QColor MyGlobalUtil_c::awaySetColor(const QColor &c)
{
    return QColor(c.red() < 197 ? 237 : 255, c.green() < 200 ? 240 : 255, c.blue() < 209 ? 249 : 255);
}

QColor MyGlobalUtil_c::shiftColor(const QColor &c, int delta)
{
    auto f = [delta](int v) { return qMax(0, qMin(255, v + delta)); };
    return QColor(f(c.red()), f(c.green()), f(c.blue()));
}

QColor MyGlobalUtil_c::nearSetColor(const std::optional<QColor> &c, const QColor &ref, int distance)
{
    if (!c)
        return ref;
    auto f = [distance](int v, int r) {
        if (qAbs(v - r) <= distance)
            return v;
        return qBound(0, v > r ? r + distance : r - distance, 255);
    };
    return QColor(f(c->red(), ref.red()), f(c->green(), ref.green()), f(c->blue(), ref.blue()));
}

QSizeF MyGlobalUtil_c::countTextWidgetSize(const QString &text, const QFont &font, int maxLines)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    const QFontMetricsF fm(font);
    const QStringList lines = text.split(u'\n').mid(0, qMax(1, maxLines));
    qreal width = 0;
    for (const auto &line : lines)
        width = qMax(width, fm.horizontalAdvance(line));
    return QSizeF(width, fm.lineSpacing() * lines.size());
}
