#pragma once

#include "entity/song_audio_src_info.h"
#include "quillon/util/src.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// A pending copy of a playing stream into the audio cache.
struct WvnMediaSrcLockCache_c {
    qint64 key = 0; // entry id
    std::optional<SongAudioSrc_c> audioSrc;
    std::optional<SongVideoSrc_c> videoSrc;
    QString fileName; // "audio_" or "video_" and a quality's name

    static QString getAudioName(const QString &quality) { return QStringLiteral("audio_") + quality; }
    static QString getVideoName(const QString &quality) { return QStringLiteral("video_") + quality; }
};

// A keyed on-disk file cache under the cache base folder: one folder per entry
// (audio and video) or one file per key (covers). The audio cache keeps one use
// record per entry in the file-cache rows. Nothing is ever deleted outside the
// cache base: a use record that points elsewhere is dropped, its files stay.
class WvnFileCacheManager_c {
public:
    using BasePathFn = std::function<QString()>;
    using ProgressFn = std::function<void(qint64 received, qint64 total)>;
    // Fetches a network source into the file at a path; the written path or none.
    using DownloadFn = std::function<QCoro::Task<std::optional<QString>>(
        MySrcPlain_c source, QString target, ProgressFn onReceiveProgress)>;

    static constexpr qint64 audioFlag = 1;
    static constexpr qint64 imageFlag = 2;
    static const QString audioDirName; // "/wavenest//audio/"
    static const QString imageDirName; // "/wavenest//image/"

    WvnFileCacheManager_c(qint64 flag, QString dirName, BasePathFn cacheBase);

    const qint64 flag;
    const QString dirName;

    // The kinds fetched over the network, which alone are copied into the cache.
    static bool isNetworkKind(MySrcType_e type);

    // The entry id of an audio source key (SongEntity_c::audioSrcToKey): stable, non-negative.
    static qint64 idOfKey(const QString &audioSrcKey);

    // Where a network source is fetched to fill an entry; unset, nothing is fetched.
    void setDownloader(DownloadFn fn) { m_download = std::move(fn); }

    QString getCacheBasePath() const { return m_cacheBase(); }
    QString getCacheDirPath() const;
    // Cache folder + "/" + the key; none for a key that is no single safe name.
    std::optional<QString> getPathByLocalCacheId(const QString &key) const;
    // Entry folder + "/" (audio entries).
    QString getEntryDirPath(qint64 id) const;

    // Records one use of the entry, pointing it at the source that holds the copy.
    QCoro::Task<bool> addUse(qint64 id, MySrcPlain_c source);
    // The files that hold an entry: those of its folder by name, or the one file the
    // record points at (a finished download, say).
    struct CacheEntry {
        QStringList files;
        bool singleFile = false;
        // The kind the files play as: the record's own for one file (a finished
        // download stays Local), LocalCache for the files of a folder.
        MySrcType_e kind = MySrcType_e::LocalCache;
    };
    // The entry of an id; none without a usable record. Files being written (their
    // names start with ".") are no part of an entry.
    QCoro::Task<std::optional<CacheEntry>> getCacheEntry(qint64 id);
    // The files of getCacheEntry alone.
    QCoro::Task<std::optional<QStringList>> getCacheFilelist(qint64 id);
    // The file a download of a network source into the entry is to write; none for
    // other kinds. Records the use without waiting.
    std::optional<QString> getToCacheDirFile(qint64 id, const MySrcPlain_c &source, const QString &name);
    // The cached file of a stream, fetched into the entry when missing. The use is
    // recorded once the fetch has succeeded; a failed fetch leaves no entry behind.
    QCoro::Task<std::optional<QString>> putSrcToDirFile(
        WvnMediaSrcLockCache_c job, qint64 id, QString name, ProgressFn onReceiveProgress = {});

    QCoro::Task<qint64> getSize() const;
    // Deletes this cache's folder with everything in it. False when something stayed
    // (logged), or when the folder leads out of the cache base and was left alone.
    QCoro::Task<bool> clearCache();
    // Deletes the entries last used before the cut-off (ms since the epoch); false when
    // the records could not be read or an entry's files stayed.
    QCoro::Task<bool> subCache(qint64 cutOffMs);
    // Forgets one entry: its use record, its own folder, and a cached file the record
    // points at; a record pointing at the user's own file (Local) loses only the record.
    // False when a file could not be deleted (the record is gone all the same, so no
    // lookup finds the entry again).
    QCoro::Task<bool> removeEntry(qint64 id);

    // True when an existing path, links resolved, lies inside this cache's own folder:
    // only such a path is ever deleted (a download folder under the same base is not).
    bool isDeletable(const QString &path) const;

private:
    QCoro::Task<> dropRecord(qint64 id, QString why, QString data);
    void startAddUse(qint64 id, const MySrcPlain_c &source);
    std::optional<QString> cacheFileOf(qint64 id, const MySrcPlain_c &source, const QString &name) const;

    BasePathFn m_cacheBase;
    DownloadFn m_download;
};
