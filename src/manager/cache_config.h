#pragma once

#include "quillon/util/json_fwd.h"

#include <QString>

#include <chrono>
#include <optional>

// Cache settings: where the caches live, what is cached and what a clean takes.
class MyCacheConfig_c {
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

    bool operator==(const MyCacheConfig_c &) const = default;
};

// Download settings.
class MyDownloadConfig_c {
public:
    std::optional<QString> basePath; // none: "wavenest" in the user's downloads folder

    static MyDownloadConfig_c fromJson(const Json &map); // a value of the wrong type throws
    Json toJson() const;

    // None when no folder is configured and the system has no downloads folder.
    std::optional<QString> getDownloadBasePath() const;

    bool operator==(const MyDownloadConfig_c &) const = default;
};

// What the cache clean at exit does; stored as its code.
enum class CleanCacheType_e { No, All, OnlyLongTimeNotUse };

struct CleanCacheType_c {
    static QString toCode(CleanCacheType_e type); // "1", "2", "3"
    static std::optional<CleanCacheType_e> fromCode(qint64 code);
};
