/*
 * Turns an image locator into a provider URL and back, and decides from the locator's kind where
 * its picture is read from. The locator travels as percent-encoded text inside the URL;
 * fromRoundId() splits off the corner, and fromId() rebuilds the locator from the rest. plan()
 * answers at once, while planAsync() first handles the kinds that depend on a connection and
 * passes the others to plan(). No picture is read here.
 */
#include "manager/image_source.h"

#include "entity/src_image_extend.h"
#include "manager/net_manager.h"
#include "quillon/util/files.h"

#include <QDir>
#include <QUrl>

#include <algorithm>

const QString WvnImageSource_c::defaultAsset = QStringLiteral("images/gravatar.png");
const QString WvnImageSource_c::songAsset = QStringLiteral("images/music_icon.png");
const QString WvnImageSource_c::providerName = QStringLiteral("src");
const QString WvnImageSource_c::roundProviderName = QStringLiteral("round");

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
    // Encoding also turns "/" into "%2F", so a locator holding a path stays one segment, and the
    // result is plain ASCII, which fromLatin1 keeps intact.
    return QStringLiteral("image://src/") + QString::fromLatin1(QUrl::toPercentEncoding(image.toString()));
}

MySrcImage_c WvnImageSource_c::fromId(const QString &id)
{
    // the engine hands the id over still encoded
    return MySrcImage_c::fromMySrc(MySrcPlain_c::fromString(QUrl::fromPercentEncoding(id.toUtf8())));
}

QString WvnImageSource_c::roundedUrl(const QString &url, double cornerFraction)
{
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // returns the URL unchanged.
    if (url.isEmpty() || !(cornerFraction > 0))
        return url;
    static const QString srcPrefix = QStringLiteral("image://src/");
    static const QString assetPrefix = QStringLiteral("qrc:/assets/");
    QString id;
    if (url.startsWith(srcPrefix)) {
        // Already encoded, so taken as it is: a second pass would make "%2F" into "%252F", and
        // fromId() decodes only once.
        id = url.mid(srcPrefix.size());
    } else if (url.startsWith(assetPrefix)) {
        id = QString::fromLatin1(QUrl::toPercentEncoding(
            MySrcImage_c(url.mid(assetPrefix.size()), MySrcInfo_c(MySrcType_e::Asset)).toString()));
    } else {
        const QUrl u(url);
        const QString scheme = u.scheme().toLower();
        MySrcImage_c image;
        // A bare path such as "/a/b.png" has no scheme, so it is not a local file here and comes
        // back as given.
        if (u.isLocalFile())
            image = MySrcImage_c(u.toLocalFile(), MySrcInfo_c(MySrcType_e::Local));
        else if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            image = MySrcImage_c(url, MySrcInfo_c(MySrcType_e::UrlLink));
        else
            return url;
        id = QString::fromLatin1(QUrl::toPercentEncoding(image.toString()));
    }
    const double corner = std::min(cornerFraction, 0.5);
    // the "src" id is percent-encoded: it holds no '/'
    return QStringLiteral("image://round/") + QString::number(corner, 'f', 4) + u'/' + id;
}

std::optional<std::pair<double, QString>> WvnImageSource_c::fromRoundId(const QString &id)
{
    const qsizetype slash = id.indexOf(u'/');
    // Covers both a missing slash (-1) and an empty corner (0).
    if (slash <= 0)
        return std::nullopt;
    bool ok = false;
    const double corner = id.left(slash).toDouble(&ok);
    // Zero must pass, since a tiny corner such as 0.00001 is written as "0.0000"; the negated test
    // also refuses a parsed "nan".
    if (!ok || !(corner >= 0) || corner > 0.5)
        return std::nullopt;
    return std::make_pair(corner, id.mid(slash + 1));
}

bool WvnImageSource_c::isSafeLocalPath(const QString &path)
{
    if (!QDir::isAbsolutePath(path) || path.contains(QChar(0)))
        return false;
    // Backslashes count as separators too. Whole parts are compared, so "/a/../b" is refused while
    // "/a/x..y" passes.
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
    // planAsync() answers for AliDrive and Webdav itself, so those two get the default picture
    // only when plan() is called directly.
    case MySrcType_e::AliDrive:
    case MySrcType_e::BaiduPan:
    case MySrcType_e::Webdav:
    case MySrcType_e::Disable:
        return asset(defaultAsset);
    }
    return asset(defaultAsset);
}

// The locator is taken by value so that the coroutine owns it across the suspension below.
QCoro::Task<WvnImagePlan> WvnImageSource_c::planAsync(MySrcImage_c image)
{
    if (image.src.isEmpty())
        co_return asset(defaultAsset);
    switch (image.info->type) {
    case MySrcType_e::AliDrive:
        co_return WvnImagePlan::none();
    case MySrcType_e::Webdav: {
        const WebdavSrc_c locator = WebdavSrc_c::fromString(image.src);
        // a file of the connection comes through its client: its credentials and its
        // trust of the server's certificate, as the songs and lyrics of that server
        if (!WebdavSrcInfo_c::isWebUrl(locator.info->path))
            co_return WvnImagePlan{WvnImagePlan::Way::Webdav, image.src, {}};
        auto asking = WvnNetManager_c::getWebdavAccess(locator);
        const std::optional<WvnNetManager_c::WebdavAccess> access = co_await asking;
        // Without access the plan is none, not the default picture that plan() would give.
        if (!access)
            co_return WvnImagePlan::none();
        co_return network(access->url, access->headers);
    }
    default:
        co_return plan(image);
    }
}
