#include "manager/bili_ids.h"

namespace {

constexpr qint64 kMaxAid = qint64(1) << 51;

QString withoutSpace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The first place where the two-letter prefix (any case) is followed by the body:
// `exact` letters or digits, or (exact 0) one or more digits, as many as follow.
// Each start looks at most `exact` characters ahead, or returns, so the scan stays linear.
std::optional<QString> findId(const QString &raw, char16_t a, char16_t b, int exact)
{
    const QString text = withoutSpace(raw);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i + 2 < n; ++i) {
        if ((text[i].unicode() | 0x20) != a || (text[i + 1].unicode() | 0x20) != b)
            continue;
        qsizetype j = i + 2;
        if (exact > 0) {
            while (j < n && j - (i + 2) < exact && isAsciiAlnum(text[j]))
                ++j;
            if (j - (i + 2) == exact)
                return QString(QChar(a - 0x20)) + QChar(b - 0x20) + text.mid(i + 2, exact);
        } else {
            while (j < n && isAsciiDigit(text[j]))
                ++j;
            if (j > i + 2)
                return QString(QChar(a - 0x20)) + QChar(b - 0x20) + text.mid(i + 2, j - i - 2);
        }
    }
    return std::nullopt;
}

std::optional<qint64> digitsAfterPrefix(const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    bool ok = false;
    const qint64 n = id->mid(2).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

std::optional<QString> BiliIds::filterBvid(const QString &text)
{
    return findId(text, u'b', u'v', 10);
}

std::optional<QString> BiliIds::filterAvid(const QString &text)
{
    return findId(text, u'a', u'v', 0);
}

std::optional<QString> BiliIds::filterAuid(const QString &text)
{
    return findId(text, u'a', u'u', 0);
}

QString BiliIds::av2bv(qint64 aid)
{
    // The site's current scheme. For numbers below 2^30 it gives the same ids as the
    // older one (XOR 177451812, add 8728348608, template "BV1  4 1 7  "), which breaks
    // on the larger numbers the site now hands out.
    static constexpr char alphabet[] = "FcwAPNKTMug3GV5Lj7EJnHpWsx4tb8haYeviqBz6rkCy12mUSDQX9RdoZf";
    static constexpr int places[] = {8, 7, 0, 5, 1, 3, 2, 4, 6};
    constexpr quint64 xorCode = 23442827791579ULL;
    quint64 n = (quint64(kMaxAid) | quint64(aid)) ^ xorCode;
    char out[9];
    for (int place : places) {
        out[place] = alphabet[n % 58];
        n /= 58;
    }
    return QStringLiteral("BV1") + QString::fromLatin1(out, 9);
}

std::optional<QString> BiliIds::biliAvidToBvid(const QString &text)
{
    const std::optional<qint64> aid = digitsAfterPrefix(filterAvid(text));
    if (!aid || *aid <= 0 || *aid >= kMaxAid)
        return std::nullopt;
    return av2bv(*aid);
}

std::optional<QString> BiliIds::getBvidFromStr(const QString &text)
{
    if (auto bvid = filterBvid(text))
        return bvid;
    return biliAvidToBvid(text);
}

std::optional<qint64> BiliIds::getAuidFromStrToInt(const QString &text)
{
    return digitsAfterPrefix(filterAuid(text));
}

std::optional<qint64> BiliIds::getBiliUidFromStr(const QString &raw)
{
    const QString text = withoutSpace(raw);
    qsizetype i = 0;
    while (i < text.size() && !isAsciiDigit(text[i]))
        ++i;
    qsizetype j = i;
    while (j < text.size() && isAsciiDigit(text[j]))
        ++j;
    if (j == i)
        return std::nullopt;
    bool ok = false;
    const qint64 uid = text.mid(i, j - i).toLongLong(&ok);
    return ok ? std::optional<qint64>(uid) : std::nullopt;
}
