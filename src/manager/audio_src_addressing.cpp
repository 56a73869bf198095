/*
 * Answers the address and header questions of audio sources by passing them on to the network
 * manager, with the WebDAV address taken from the image code; install() hands the one instance to
 * SongAudioSrcInfo_c.
 */
#include "manager/audio_src_addressing.h"

#include "entity/src_image_extend.h"
#include "manager/net_manager.h"

QCoro::Task<std::optional<MyHeaders>> WvnAudioSrcAddressing_c::aliDriveHeaders()
{
    co_return co_await WvnNetManager_c::getAliDriveHeaders();
}

QCoro::Task<std::optional<MyHeaders>> WvnAudioSrcAddressing_c::baiduPanHeaders()
{
    co_return co_await WvnNetManager_c::getBaiduPanHeaders();
}

QCoro::Task<std::optional<QString>> WvnAudioSrcAddressing_c::redirectProbe(QString url, MyHeaders headers)
{
    co_return co_await WvnNetManager_c::to().handleHttpGetRedirect(url, headers);
}

QCoro::Task<std::pair<std::optional<QString>, std::optional<MyHeaders>>> WvnAudioSrcAddressing_c::webdavUrlAndHeaders(
    QString locatorText)
{
    using Result = std::pair<std::optional<QString>, std::optional<MyHeaders>>;
    // the same URL an image on the connection has: its full path, or the path under the client's base
    const MySrcImage_c image(locatorText, MySrcInfo_c(MySrcType_e::Webdav));
    const std::optional<QUrl> url = co_await MySrcImageExtend_c::toUri(image);
    if (!url)
        co_return Result{};
    const MySrcPlain_c source(locatorText, MySrcInfo_c(MySrcType_e::Webdav));
    // a connection without credentials needs no header
    const std::optional<MyHeaders> headers = co_await WvnNetManager_c::getWebdavHeaders(source);
    // An address comes with a header set even if that set is empty, so a missing set goes together
    // with a missing address.
    co_return Result{url->toString(QUrl::FullyEncoded), headers.value_or(MyHeaders())};
}

MyHeaders WvnAudioSrcAddressing_c::serviceMediaHeaders(const QString &url)
{
    return WvnNetManager_c::getMySrcHeaders(url, false);
}

MyHeaders WvnAudioSrcAddressing_c::objectStorageHeaders(const QString &url)
{
    return WvnNetManager_c::getMyCosHeaders(url, false);
}

void WvnAudioSrcAddressing_c::install()
{
    // Built on the first call and kept until the program ends, so the pointer handed over stays
    // valid while songs are played; a repeated call passes the same one.
    static WvnAudioSrcAddressing_c instance;
    SongAudioSrcInfo_c::setAddressing(&instance);
}
