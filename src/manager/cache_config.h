#pragma once

#include "quillon/util/json_fwd.h"
#include "quillon/util/setting_codec.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// Cache settings: where the caches live, what is cached and what a clean takes.
class MyCacheConfig_c {
    Q_GADGET
    Q_PROPERTY(QString basePath READ basePathText)
    Q_PROPERTY(bool doCacheNetworkMusic MEMBER doCacheNetworkMusic)
    Q_PROPERTY(bool checkAudioCache MEMBER checkAudioCache)
    Q_PROPERTY(bool checkLocalSongImageCache MEMBER checkLocalSongImageCache)
    Q_PROPERTY(bool checkNetworkImageCache MEMBER checkNetworkImageCache)
    Q_PROPERTY(qint64 allowCacheSongDurationLimit READ durationLimitSeconds) // seconds

public:
    static constexpr std::chrono::seconds defaultDurationLimit{900};

    std::optional<QString> basePath; // none: the user's cache folder
    bool doCacheNetworkMusic = true;
    bool checkAudioCache = true;
    bool checkLocalSongImageCache = false;
    bool checkNetworkImageCache = true;
    std::chrono::seconds allowCacheSongDurationLimit = defaultDurationLimit;

    // A missing key keeps its default; a value of the wrong type throws.
    static MyCacheConfig_c fromJson(const Json &map);
    Json toJson() const;

    // Refuses a limit under five whole minutes; the caller saves.
    bool setAllowCacheSongDurationLimit(std::chrono::milliseconds limit);

    // Plain concatenations; doubled separators stay, the file system reads them as one.
    QString getCacheBasePath() const;
    QString getCacheDir(const QString &dirName) const;
    QString getCacheDirectory(const QString &dirName, qint64 id) const;
    // The file name is made safe: it never leaves the folder.
    QString getTempFilePath(const QString &dirName, const QString &fileName) const;

    QString basePathText() const { return basePath.value_or(QString()); }
    qint64 durationLimitSeconds() const { return allowCacheSongDurationLimit.count(); }

    bool operator==(const MyCacheConfig_c &) const = default;
};

// Download settings.
class MyDownloadConfig_c {
    Q_GADGET
    Q_PROPERTY(QString basePath READ basePathText)

public:
    std::optional<QString> basePath; // none: "wavenest" in the user's downloads folder

    static MyDownloadConfig_c fromJson(const Json &map); // a value of the wrong type throws
    Json toJson() const;

    // None when no folder is configured and the system has no downloads folder.
    std::optional<QString> getDownloadBasePath() const;

    QString basePathText() const { return basePath.value_or(QString()); }

    bool operator==(const MyDownloadConfig_c &) const = default;
};

namespace WvnCache {
Q_NAMESPACE

// What the cache clean at exit does; stored as its code.
enum class CleanCacheType_e { No, All, OnlyLongTimeNotUse };
Q_ENUM_NS(CleanCacheType_e)

} // namespace WvnCache

using WvnCache::CleanCacheType_e;

struct CleanCacheType_c {
    static QString toCode(CleanCacheType_e type); // "1", "2", "3"
    static std::optional<CleanCacheType_e> fromCode(qint64 code);
};

// The stored texts: the configs as their JSON objects (a text that is not one, or a
// value of the wrong type, gives nothing and the defaults stay), the clean as its code.
template<> struct MySettingCodec<MyCacheConfig_c> {
    static QString text(const MyCacheConfig_c &c);
    static std::optional<MyCacheConfig_c> value(const QString &text);
};
template<> struct MySettingCodec<MyDownloadConfig_c> {
    static QString text(const MyDownloadConfig_c &c);
    static std::optional<MyDownloadConfig_c> value(const QString &text);
};
template<> struct MySettingCodec<CleanCacheType_e> {
    static QString text(CleanCacheType_e v) { return CleanCacheType_c::toCode(v); }
    static std::optional<CleanCacheType_e> value(const QString &text);
};
