#pragma once

#include "entity/local_file_config.h"
#include "entity/playlist_entity.h"
#include "quillon/store/store.h"
#include "store/library/songs_category.h"
#include "quillon/util/setting_keys/library.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// How a load of the local songs runs, beside what it loads.
struct LocalSongsLoadOptions {
    using UpdateList = std::function<void(const std::optional<QList<SongEntity_c>> &songs)>;
    using Progress = std::function<void(int position, int total)>;
    bool doScan = true;
    bool incrementScan = false;
    Progress onSuccess;      // digest progress
    UpdateList onUpdateList; // the list as it changes: at most once a second, and at the end
};

// What a load with a scan did, for the words that end it.
struct LocalScanReport {
    bool scanned = false;        // the folders were walked
    int added = 0;               // new songs
    int removed = 0;             // songs whose files were not met again
    int tooSmall = 0;            // audio files under the minimum size
    int unreadable = 0;          // files that gave no song
    double limitSize = -1;       // the minimum size in bytes that applied
    QStringList missingFolders;  // folders to scan that were not found: their songs stay
    bool saveFailed = false;     // the list could not be written: the stored list stands

    int skipped() const { return tooSmall + unreadable; }
    // "扫描完成：新增3首，跳过2个文件（1个小于500KB，1个无法读取）" and, when the minimum size
    // left files out, how to turn it off; or why it failed
    QString summary(bool ok) const;
};

// The local library: the local-songs list (pid 101), filled from its stored rows or by
// walking folders, with its configuration, its three categories, its sort and the
// digests of its files. The playlist store holds one and hands its list to the views.
//
// A scan walks on a worker, probes new files side by side on the probe workers, and
// writes the list in one transaction at its end; the UI thread only awaits. It reports
// the files seen and probed through the properties below.
struct DbRawRow;

class LocalLibrary : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool isLoadingLocalSongs READ isLoadingLocalSongs NOTIFY scanProgressChanged)
    Q_PROPERTY(qint64 scanFilesSeen READ scanFilesSeen NOTIFY scanProgressChanged)
    Q_PROPERTY(qint64 scanFilesToProbe READ scanFilesToProbe NOTIFY scanProgressChanged)
    Q_PROPERTY(qint64 scanFilesProbed READ scanFilesProbed NOTIFY scanProgressChanged)
public:
    static constexpr qint64 maxDigestSize = 104857600; // 100 MiB

    explicit LocalLibrary(QObject *parent = nullptr);
    ~LocalLibrary() override;

    WVN_SETTING_PROPERTY(WvnLocalFileConfig_c, localFileConfig)
    MyStoreSetting<WvnLocalFileConfig_c> localFileConfig{this, WvnSettingKey::LocalFileConfig,
                                                         WvnLocalFileConfig_c::storeDefault(),
                                                         &LocalLibrary::localFileConfigChanged};

    PlaylistEntity_c localSongsList;
    WvnSongsCategory_c folderCategory{WvnSettingKey::LocalFolderCategory, WvnSongsCategory_c::Kind::Folder};
    WvnSongsCategory_c artistCategory{WvnSettingKey::LocalArtistCategory, WvnSongsCategory_c::Kind::Artist};
    WvnSongsCategory_c albumCategory{WvnSettingKey::LocalAlbumCategory, WvnSongsCategory_c::Kind::Album};

    bool isLoadingLocalSongs() const { return m_loading; }
    // what the last load that scanned did
    const LocalScanReport &lastScan() const { return m_report; }
    qint64 scanFilesSeen() const { return m_seen; }
    qint64 scanFilesToProbe() const { return m_toProbe; }
    qint64 scanFilesProbed() const { return m_probed; }

    // Loads the configuration row.
    QCoro::Task<> initDo() override;

    using UpdateList = LocalSongsLoadOptions::UpdateList;
    using Progress = LocalSongsLoadOptions::Progress;
    using LoadOptions = LocalSongsLoadOptions;
    // Fills the list from its rows (tryCache) and/or by a scan; sorts it, computes
    // missing digests when asked, and writes it back when it changed. A call while
    // another load runs waits for it and only reports its list.
    QCoro::Task<bool> load_localSongs(SongHashCalcType_e hashType, bool forceLoad, bool tryCache,
                                      LoadOptions options = {});

    struct Digest {
        qint64 size = -1;
        QString md5;
        QString sha1;
    };
    struct HashResult {
        int count = 0;                            // files digested (not copied from a row)
        QList<std::optional<Digest>> byPosition;  // what each source's info receives
    };
    // The MD5 and SHA-1 of the files of local songs, streamed on workers (several files
    // at once), stored as song-digest rows by normalised path. Files above 100 MiB are
    // skipped; a row whose size matches the file is trusted.
    QCoro::Task<HashResult> calcSongsHash(QStringList paths, QList<SongAudioSrc_c> sources,
                                          QList<SongEntity_c> songs, SongHashCalcType_e type,
                                          Progress onSuccess = {});

    // Stores the sort, saves the configuration, sorts the list and notifies.
    void setLocalSongSort(WvnLocalFileSortType_e type, MySortOrder_e order);
    // Writes the configuration row without waiting.
    void saveLocalSongsConfig();
    // Replaces the local-song rows by the list, in one transaction.
    QCoro::Task<bool> saveLocalSonglist();

    // The local-song rows of a list, one per song in its order, with the songs they were
    // made from; `bySid` finds a song's row when it was asked for.
    struct Rows {
        QList<SongEntity_c> songs;
        QList<DbRawRow> rows;
        QHash<qint64, qsizetype> bySid;
    };
    // Rows made on the workers; a song equal to one of `earlier` takes that one's row.
    static QCoro::Task<std::shared_ptr<Rows>> makeRows(QList<SongEntity_c> songs, std::shared_ptr<const Rows> earlier,
                                                       bool bySid);

    // The audio of the song whose cover locator has this key (the cover is made from it).
    std::optional<SongAudioSrc_c> audioOfCover(const QString &key) const;

    // Where a scan without folders starts; the home folder and the mounted volumes
    // unless a test installs others.
    using RootsFn = std::function<std::optional<QStringList>()>;
    void setScanRoots(RootsFn fn) { m_roots = std::move(fn); }

signals:
    void scanProgressChanged();

private:
    enum class ItemState { HadReadSong, HadReadFileOrDir, NotReadSong };
    struct Record {
        qint64 sid = -1; // the list's song of this path, -1 for none
        ItemState state = ItemState::HadReadFileOrDir;
    };
    QCoro::Task<bool> loadList(bool forceLoad, bool doScan, bool incrementScan, UpdateList update,
                               MyObj_c<bool> *changed, bool tryCache);
    // The scan's starter: runs its steps (library_scan.h) in order.
    QCoro::Task<bool> scan(bool incrementScan, UpdateList update, MyObj_c<bool> *changed,
                           QList<SongEntity_c> previous);
    friend class LibraryScan;
    QCoro::Task<> saveCategories();
    // The rows of the scan's new songs, made during the scan; a full scan that writes
    // without digests stages them in the database as they are made (ScanStage).
    struct ScanStage;
    struct ScannedWrite;
    // What the scan's list is written with: the rows of `songs`, taking those made during
    // the scan; or, where they were staged, only the rows of songs not staged as they are
    // now and the ids staged for songs no longer there.
    static QCoro::Task<std::shared_ptr<ScannedWrite>> scannedWrite(QList<SongEntity_c> songs,
        std::vector<QFuture<std::shared_ptr<Rows>>> scanned, std::shared_ptr<ScanStage> stage);
    // Queues the rows made so far, in the order the songs were taken in, to the stage.
    void stageScannedRows();
    // The list sorted by the configuration on a worker; on this thread when it changed
    // meanwhile. True when the songs are those the sort began with, in another order;
    // `keep` then shares the sorted list, so a change after the sort shows as a copy.
    QCoro::Task<bool> sortOffThread(QList<SongEntity_c> *keep = nullptr);
    QCoro::Task<> calcMissingDigests(SongHashCalcType_e hashType, Progress onSuccess, MyObj_c<bool> *changed);
    void setProgress(qint64 seen, qint64 toProbe, qint64 probed);

    bool m_loading = false;
    // the rows of the songs a scan added, made on workers as they were taken in
    std::vector<QFuture<std::shared_ptr<Rows>>> m_scannedRows;
    // whether a full scan stages its rows (the load writes without digests), and the stage
    bool m_stageWrite = false;
    std::shared_ptr<ScanStage> m_stage;
    // the scan's save of the categories' maps, awaited before the load ends
    std::optional<QCoro::Task<>> m_savingCategories;
    // how the list that loadList read from its rows was sorted there, when it was
    std::optional<std::pair<WvnLocalFileSortType_e, MySortOrder_e>> m_loadedSort;
    LocalScanReport m_report;
    qint64 m_seen = 0;
    qint64 m_toProbe = 0;
    qint64 m_probed = 0;
    RootsFn m_roots;
    // files that gave no song, by path, as they were then: a rescan leaves them be until they change
    struct FileStamp {
        qint64 size = 0;
        qint64 changeTimeMs = 0;
    };
    QHash<QString, FileStamp> m_unreadable;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    AliveToken m_alive;
};
