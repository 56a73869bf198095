/*
 * Resolves an image locator to a URL by the kind of its source. toUri is the entry point; it
 * checks files on disk, inlines assets as base64 and asks two installed functions for cache paths
 * and WebDAV base URLs. Those functions are process-wide state, and until they are set, the kinds
 * that need them resolve to none.
 */
#include "entity/src_image_extend.h"

#include "quillon/util/assets.h"
#include "quillon/util/logger.h"

#include <QFileInfo>

namespace {

// A static inside a function is built on first use, so a lookup can be installed at any point of
// start-up, whatever the order in which globals are initialised.
MySrcImageExtend_c::CachePathFn &cachePathFn()
{
    static MySrcImageExtend_c::CachePathFn fn;
    return fn;
}

MySrcImageExtend_c::WebdavBaseFn &webdavBaseFn()
{
    static MySrcImageExtend_c::WebdavBaseFn fn;
    return fn;
}

void logFailure(const QString &error, const QString &text)
{
    MyLogger::global().severe(MyLogItem(QStringLiteral("MySrcImage_c.toUri"), {error, text}));
}

std::optional<QUrl> fileUri(const QString &path)
{
    // A directory or a missing path gives none, so a view is not handed an address that cannot
    // load.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

QCoro::Task<std::optional<QUrl>> webdavUri(const QString &text)
{
    const WebdavSrc_c locator = WebdavSrc_c::fromString(text);
    const auto &fn = webdavBaseFn();
    if (!fn)
        co_return std::nullopt;
    auto asked = fn(locator);
    const std::optional<QString> base = co_await asked;
    if (!base)
        co_return std::nullopt;
    const QUrl url = WebdavSrcInfo_c::urlUnder(*base, locator.info->path);
    // A base without a scheme can still parse as a valid relative URL, so the scheme is checked as
    // well.
    co_return url.isValid() && !url.scheme().isEmpty() ? std::optional<QUrl>(url) : std::nullopt;
}

} // namespace

void MySrcImageExtend_c::setImageCachePath(CachePathFn fn)
{
    cachePathFn() = std::move(fn);
}

std::optional<QString> MySrcImageExtend_c::imageCachePath(const QString &key)
{
    const auto &fn = cachePathFn();
    return fn ? fn(key) : std::nullopt;
}

void MySrcImageExtend_c::setWebdavClientBase(WebdavBaseFn fn)
{
    webdavBaseFn() = std::move(fn);
}

QCoro::Task<std::optional<QUrl>> MySrcImageExtend_c::toUri(MySrcImage_c image)
{
    const QString text = image.src;
    if (text.isEmpty())
        co_return std::nullopt;
    // Covers the awaited WebDAV task too: an exception thrown there resurfaces at co_await, is
    // logged and ends as none.
    try {
        switch (image.info->type) {
        case MySrcType_e::Local:
        case MySrcType_e::LocalCache:
            co_return fileUri(text);
        case MySrcType_e::LocalCacheId: {
            const auto &fn = cachePathFn();
            const std::optional<QString> path = fn ? fn(text) : std::nullopt;
            // The lookup only names a path; fileUri still checks that the file exists.
            co_return path ? fileUri(*path) : std::nullopt;
        }
        case MySrcType_e::Asset: {
            QString error;
            const auto bytes = MyAssets::load(text, &error);
            if (!bytes) {
                logFailure(error, text);
                co_return std::nullopt;
            }
            // The media type is generic, so whoever loads the image has to tell its format from
            // the bytes.
            co_return QUrl(QStringLiteral("data:application/octet-stream;base64,")
                + QString::fromLatin1(bytes->toBase64()));
        }
        case MySrcType_e::Webdav: {
            auto asked = webdavUri(text);
            co_return co_await asked;
        }
        default: {
            // Tolerant parsing accepts small errors such as unescaped spaces. Unlike the WebDAV
            // branch, this one requires no scheme, so a relative text passes.
            const QUrl url(text, QUrl::TolerantMode);
            co_return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
        }
        }
    } catch (const std::exception &e) {
        logFailure(QString::fromUtf8(e.what()), text);
    }
    co_return std::nullopt;
}
