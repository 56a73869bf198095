/*
 * Converts the cache and download settings to JSON text and back, and builds folder paths from
 * them. The setting codecs are the way in: text() dumps toJson(), while value() parses the text
 * and hands the object to fromJson(). A text that can't be read gives nothing rather than a
 * half-filled record. The path methods build on each other, so the choice between the configured
 * folder and the system's is made in one place per config.
 */
#include "manager/cache_config.h"

#include "platform/folders.h"
#include "quillon/util/files.h"
#include "quillon/util/json.h"

namespace {

std::optional<QString> readPath(const Json &map)
{
    return JsonHelper::optStr(map, "basePath");
}

// No path is written as an explicit null, so the key is present in the stored object either way.
Json writePath(const std::optional<QString> &path)
{
    return path ? Json(*path) : Json(nullptr);
}

// A record read from the JSON object of a settings row; nothing when the text is not
// one or a value has the wrong type.
template<class R> std::optional<R> fromObjectText(const QString &text)
{
    const std::optional<Json> j = JsonHelper::tryParse(text);
    if (!j || !j->is_object())
        return std::nullopt;
    // fromJson() throws on a value of the wrong type; caught here, one bad value discards the
    // whole record.
    try {
        return R::fromJson(*j);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

MyCacheConfig_c MyCacheConfig_c::fromJson(const Json &map)
{
    MyCacheConfig_c c;
    c.basePath = readPath(map);
    c.doCacheNetworkMusic = JsonHelper::boolean(map, "doCacheNetworkMusic", true);
    c.checkAudioCache = JsonHelper::boolean(map, "checkAudioCache", true);
    c.checkLocalSongImageCache = JsonHelper::boolean(map, "checkLocalSongImageCache", false);
    c.checkNetworkImageCache = JsonHelper::boolean(map, "checkNetworkImageCache", true);
    // Stored as a plain count of seconds, as toJson() writes it: 900 means 15 minutes.
    c.allowCacheSongDurationLimit = std::chrono::seconds(
        JsonHelper::integer(map, "allowCacheSongDurationLimit", defaultDurationLimit.count()));
    return c;
}

Json MyCacheConfig_c::toJson() const
{
    Json j = Json::object();
    j["basePath"] = writePath(basePath);
    j["doCacheNetworkMusic"] = doCacheNetworkMusic;
    j["checkAudioCache"] = checkAudioCache;
    j["checkLocalSongImageCache"] = checkLocalSongImageCache;
    j["checkNetworkImageCache"] = checkNetworkImageCache;
    j["allowCacheSongDurationLimit"] = qint64(allowCacheSongDurationLimit.count());
    return j;
}

bool MyCacheConfig_c::setAllowCacheSongDurationLimit(std::chrono::milliseconds limit)
{
    // The cast drops the fraction: 299999 ms is 4 minutes and refused, 300000 ms is 5 and
    // accepted.
    if (std::chrono::duration_cast<std::chrono::minutes>(limit).count() < 5)
        return false;
    allowCacheSongDurationLimit = std::chrono::duration_cast<std::chrono::seconds>(limit);
    return true;
}

QString MyCacheConfig_c::getCacheBasePath() const
{
    // an empty setting would put the caches at the file system's root
    return basePath && !basePath->isEmpty() ? *basePath : Folders::cache();
}

QString MyCacheConfig_c::getCacheDir(const QString &dirName) const
{
    return getCacheBasePath() + u'/' + dirName;
}

// Ends in a separator, so a file name can be appended directly: base "/c", dirName "a" and id 7
// give "/c/a/7/".
QString MyCacheConfig_c::getCacheDirectory(const QString &dirName, qint64 id) const
{
    return getCacheDir(dirName) + u'/' + QString::number(id) + u'/';
}

// safeFileName() is applied to fileName alone; dirName is joined as given.
QString MyCacheConfig_c::getTempFilePath(const QString &dirName, const QString &fileName) const
{
    return getCacheDir(dirName) + u'/' + MyFiles::safeFileName(fileName);
}

MyDownloadConfig_c MyDownloadConfig_c::fromJson(const Json &map)
{
    MyDownloadConfig_c c;
    c.basePath = readPath(map);
    return c;
}

Json MyDownloadConfig_c::toJson() const
{
    Json j = Json::object();
    j["basePath"] = writePath(basePath);
    return j;
}

std::optional<QString> MyDownloadConfig_c::getDownloadBasePath() const
{
    // A configured folder is returned as it stands; the "wavenest" subfolder is added just to the
    // system's downloads folder.
    if (basePath && !basePath->isEmpty())
        return *basePath;
    const QString downloads = Folders::downloads();
    if (downloads.isEmpty())
        return std::nullopt;
    return downloads + QStringLiteral("/wavenest/");
}

QString CleanCacheType_c::toCode(CleanCacheType_e type)
{
    // The code is the enumerator's position plus one, so reordering the enumerators would change
    // the meaning of stored settings: OnlyLongTimeNotUse is 2 and stored as "3".
    return QString::number(int(type) + 1);
}

std::optional<CleanCacheType_e> CleanCacheType_c::fromCode(qint64 code)
{
    // Checked before the cast, so 0 or 4 gives nothing instead of a value outside the enum. A new
    // enumerator needs this upper bound raised.
    if (code < 1 || code > 3)
        return std::nullopt;
    return CleanCacheType_e(code - 1);
}

QString MySettingCodec<MyCacheConfig_c>::text(const MyCacheConfig_c &c)
{
    return JsonHelper::dump(c.toJson());
}

std::optional<MyCacheConfig_c> MySettingCodec<MyCacheConfig_c>::value(const QString &text)
{
    return fromObjectText<MyCacheConfig_c>(text);
}

QString MySettingCodec<MyDownloadConfig_c>::text(const MyDownloadConfig_c &c)
{
    return JsonHelper::dump(c.toJson());
}

std::optional<MyDownloadConfig_c> MySettingCodec<MyDownloadConfig_c>::value(const QString &text)
{
    return fromObjectText<MyDownloadConfig_c>(text);
}

std::optional<CleanCacheType_e> MySettingCodec<CleanCacheType_e>::value(const QString &text)
{
    const std::optional<qint64> code = MySettingCodec<qint64>::value(text);
    return code ? CleanCacheType_c::fromCode(*code) : std::nullopt;
}
