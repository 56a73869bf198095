#include "quillon/util/global_util.h"

#include "quillon/util/pinyin.h"

#include <QFontMetricsF>
#include <QRegularExpression>

namespace {

// The natural order over any two prepared texts; `A` gives size(), unit(i) (lower-cased
// code unit) and key(i) (pinyin key of that unit).
template<typename A, typename B>
int naturalCompare(const A &a, const B &b)
{
    const qsizetype la = a.size(), lb = b.size();
    if (la == 0)
        return lb == 0 ? 0 : -1;
    if (lb == 0)
        return 1;
    qsizetype i = 0, j = 0;
    // number values accumulate over runs; 128 bits keep runs of up to 37 digits exact
    unsigned __int128 na = 0, nb = 0;
    auto diff = [](unsigned __int128 x, unsigned __int128 y) { return x < y ? -1 : (x > y ? 1 : 0); };
    while (i < la && j < lb) {
        const char16_t ca = a.unit(i), cb = b.unit(j);
        if (ca == cb) {
            ++i;
            ++j;
            continue;
        }
        const bool da = ca >= u'0' && ca <= u'9';
        const bool db = cb >= u'0' && cb <= u'9';
        if (da != db)
            return da ? -1 : 1;
        if (da && db) {
            while (i < la && a.raw(i) >= u'0' && a.raw(i) <= u'9')
                na = na * 10 + a.raw(i++);
            while (j < lb && b.raw(j) >= u'0' && b.raw(j) <= u'9')
                nb = nb * 10 + b.raw(j++);
            ++i;
            ++j;
            continue;
        }
        if (na != nb)
            return diff(na, nb);
        const std::optional<QString> ka = a.key(i), kb = b.key(j);
        if (ka && !kb)
            return 1;
        if (!ka && kb)
            return -1;
        if (ka && kb) {
            const int c = ka->compare(*kb);
            if (c != 0)
                return c < 0 ? -1 : 1;
            na = nb = 0;
            ++i;
            ++j;
            continue;
        }
        return int(ca) - int(cb);
    }
    if (na != nb)
        return diff(na, nb);
    const qsizetype d = la - lb;
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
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
    char16_t raw(qsizetype i) const { return s[i].unicode(); }
    char16_t unit(qsizetype i) const { return s[i].toLower().unicode(); }
    std::optional<QString> key(qsizetype i) const { return keyOfUnit(unit(i)); }
};

struct KeyedText {
    const MyNaturalKey &k;
    qsizetype size() const { return k.length; }
    // digits are unchanged by lower-casing, so the lower text serves as the raw one for them
    char16_t raw(qsizetype i) const { return k.lower[i].unicode(); }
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
