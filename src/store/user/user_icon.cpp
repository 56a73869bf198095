/*
 * Turns an avatar's stored text into a URL: source() fills in a missing picture or kind, and
 * imageUrl() then picks the URL form by that kind.
 */
#include "store/user/user_icon.h"

const QString MyUserIcon_c::defaultAsset = QStringLiteral("images/gravatar.png");

MySrcImage_c MyUserIcon_c::source(const MySrcPlain_c &icon)
{
    if (icon.src.isEmpty())
        return MySrcImage_c(defaultAsset, MySrcInfo_c(MySrcType_e::Asset));
    MySrcImage_c s = MySrcImage_c::fromMySrc(icon.copyWith());
    if (s.info->type == MySrcType_e::Undefined)
        s.info->type = autoAnalyse();
    return s;
}

std::optional<QString> MyUserIcon_c::buildAnimationTag(const std::optional<QString> &tag, const MySrcImage_c &source)
{
    if (!tag)
        return std::nullopt;
    return QStringLiteral("user_icon_") + *tag + source.toString();
}

QUrl MyUserIcon_c::imageUrl(const MySrcImage_c &source)
{
    switch (source.info->type) {
    case MySrcType_e::Asset:
        return QUrl(QStringLiteral("qrc:/assets/") + source.src);
    case MySrcType_e::UrlLink:
    case MySrcType_e::MyLink:
    case MySrcType_e::MyCos:
    case MySrcType_e::Bili: {
        const QUrl url(source.src);
        const QString scheme = url.scheme().toLower();
        return scheme == QStringLiteral("http") || scheme == QStringLiteral("https") ? url : QUrl();
    }
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
        return QUrl::fromLocalFile(source.src);
    default:
        return QUrl();
    }
}
