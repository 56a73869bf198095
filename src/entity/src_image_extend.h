#pragma once

#include "entity/webdav_entity.h"
#include "quillon/util/src_image.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Turns an image locator into an address an image view, the media controls or the
// player's cover can load: a file, a data URI of a packed asset, a URL on a WebDAV
// server, or the locator's text as a URI. The image cache and the WebDAV clients
// live in upper layers, which install how to reach them.
class MySrcImageExtend_c {
public:
    // None for an empty text, a missing file, an unknown asset or WebDAV connection,
    // or a text that is no URI; errors are logged on the global logger.
    static QCoro::Task<std::optional<QUrl>> toUri(MySrcImage_c image);

    // The image cache's file of a key; none when the key names no file of the cache.
    using CachePathFn = std::function<std::optional<QString>(const QString &key)>;
    // The base URL of the client of a WebDAV locator's connection, unchecked; none without a client.
    using WebdavBaseFn = std::function<QCoro::Task<std::optional<QString>>(WebdavSrc_c locator)>;
    static void setImageCachePath(CachePathFn fn);
    // The image cache's file of a key through the installed lookup; none without one.
    static std::optional<QString> imageCachePath(const QString &key);
    static void setWebdavClientBase(WebdavBaseFn fn);
};
