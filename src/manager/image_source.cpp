#include "manager/image_source.h"

#include "entity/src_image_extend.h"
#include "manager/net_manager.h"
#include "quillon/util/files.h"

#include <QDir>
#include <QUrl>

const QString WvnImageSource_c::defaultAsset = QStringLiteral("images/gravatar.png");
const QString WvnImageSource_c::providerName = QStringLiteral("src");

namespace {

WvnImagePlan network(const QString &url, MyHeaders headers = {})
{
    return {WvnImagePlan::Way::Network, url, std::move(headers)};
}

WvnImagePlan asset(const QString &name)
{
    return {WvnImagePlan::Way::Asset, name, {}};
}

} // namespace

QString WvnImageSource_c::url(const MySrcImage_c &image)
{
    if (image.src.isEmpty())
        return QStringLiteral("image://src/");
    return QStringLiteral("image://src/") + QString::fromLatin1(QUrl::toPercentEncoding(image.toString()));
}

MySrcImage_c WvnImageSource_c::fromId(const QString &id)
{
    // the engine hands the id over still encoded
    return MySrcImage_c::fromMySrc(MySrcPlain_c::fromString(QUrl::fromPercentEncoding(id.toUtf8())));
}

bool WvnImageSource_c::isSafeLocalPath(const QString &path)
{
    if (!QDir::isAbsolutePath(path) || path.contains(QChar(0)))
        return false;
    const QStringList parts = QString(path).replace(u'\\', u'/').split(u'/');
    return !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."));
}

WvnImagePlan WvnImageSource_c::plan(const MySrcImage_c &image)
{
    const QString &text = image.src;
    if (text.isEmpty())
        return asset(defaultAsset);
    switch (image.info->type) {
    case MySrcType_e::Bili:
        return network(text, WvnNetManager_c::getBiliSrcHeaders(text));
    case MySrcType_e::UrlLink:
    case MySrcType_e::MyId:
    case MySrcType_e::Undefined:
        return network(text);
    case MySrcType_e::MyLink:
        return network(text, WvnNetManager_c::getMySrcHeaders(text));
    case MySrcType_e::MyCos:
        return network(text, WvnNetManager_c::getMyCosHeaders(text));
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
        if (!isSafeLocalPath(text))
            return asset(defaultAsset);
        return {WvnImagePlan::Way::File, text, {}};
    case MySrcType_e::LocalCacheId: {
        // a key names one file of the cache, never a path
        if (!MyFiles::isSafeFileName(text))
            return asset(defaultAsset);
        const std::optional<QString> path = MySrcImageExtend_c::imageCachePath(text);
        if (!path)
            return asset(defaultAsset);
        return {WvnImagePlan::Way::File, *path, {}};
    }
    case MySrcType_e::Asset:
        return asset(text);
    case MySrcType_e::AliDrive:
    case MySrcType_e::BaiduPan:
    case MySrcType_e::Webdav:
    case MySrcType_e::Disable:
        return asset(defaultAsset);
    }
    return asset(defaultAsset);
}

QCoro::Task<WvnImagePlan> WvnImageSource_c::planAsync(MySrcImage_c image)
{
    if (image.src.isEmpty())
        co_return asset(defaultAsset);
    switch (image.info->type) {
    case MySrcType_e::AliDrive:
        co_return WvnImagePlan::none();
    case MySrcType_e::Webdav: {
        auto asking = WvnNetManager_c::getWebdavAccess(WebdavSrc_c::fromString(image.src));
        const std::optional<WvnNetManager_c::WebdavAccess> access = co_await asking;
        if (!access)
            co_return WvnImagePlan::none();
        co_return network(access->url, access->headers);
    }
    default:
        co_return plan(image);
    }
}
