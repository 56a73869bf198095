#include "manager/bili_ids.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &bvPattern()
{
    static const QRegularExpression re(QStringLiteral("BV1[0-9A-Za-z]{9}"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

std::optional<qint64> numberAfter(const QString &text, const QString &prefix)
{
    static const QRegularExpression av(QStringLiteral("(?<![A-Za-z])av(\\d{1,16})"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression au(QStringLiteral("(?<![A-Za-z])au(\\d{1,16})"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = (prefix == u"av" ? av : au).match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    return ok && n > 0 ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

QString BiliIds::av2bv(qint64 aid)
{
    static constexpr char alphabet[] = "FcwAPNKTMug3GV5Lj7EJnHpWsx4tb8haYeviqBz6rkCy12mUSDQX9RdoZf";
    static constexpr int places[] = {8, 7, 0, 5, 1, 3, 2, 4, 6};
    constexpr quint64 xorCode = 23442827791579ULL;
    constexpr quint64 maxAid = 1ULL << 51;
    quint64 n = (maxAid | quint64(aid)) ^ xorCode;
    char out[9];
    for (int place : places) {
        out[place] = alphabet[n % 58];
        n /= 58;
    }
    return QStringLiteral("BV1") + QString::fromLatin1(out, 9);
}

std::optional<QString> BiliIds::getBvidFromStr(const QString &text)
{
    const QRegularExpressionMatch m = bvPattern().match(text);
    if (m.hasMatch()) {
        QString id = m.captured(0);
        id.replace(0, 2, QStringLiteral("BV"));
        return id;
    }
    if (const auto aid = numberAfter(text, QStringLiteral("av")))
        return av2bv(*aid);
    return std::nullopt;
}

std::optional<qint64> BiliIds::getAuidFromStrToInt(const QString &text)
{
    return numberAfter(text, QStringLiteral("au"));
}
