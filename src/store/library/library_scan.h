#pragma once

// The local library's scan, in its steps; only the library and its scan include this.

#include "database/manager/database.h"
#include "database/sql/local_song.h"
#include "manager/local_file_walk.h"
#include "manager/media_coder.h"
#include "store/library/local_library.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

// The database side of a full scan's rows: the stage's start, then one piece for each
// part of the library's scanned rows, queued in the order the songs were taken in.
struct LocalLibrary::ScanStage {
    DbOp<bool> begun = DbCollectionCore(LocalSongEntityDB::collectionId).stageBegin();
    std::vector<DbOp<bool>> pieces;
    size_t queued = 0; // parts of m_scannedRows queued so far
    // the new songs' sids, drawn as ever and handed out rising, so that each piece's rows
    // land at the staged table's end instead of on pages all over it
    std::vector<qint64> sids;
    size_t nextSid = 0;
};

// One scan of the local library, which LocalLibrary::scan starts and runs step by step:
// recall what the list knows, walk the folders (new files go to the probe workers as
// they are found), probe the new and changed files a chunk at a time, merge each chunk
// into the list, its categories and its rows, and prune the songs not met again.
// Each awaited step is false when the library went meanwhile (or the walk had no start).
class LibraryScan {
public:
    LibraryScan(LocalLibrary &library, bool incrementScan, LocalLibrary::UpdateList update);

    QCoro::Task<bool> recall();
    QCoro::Task<bool> walk();
    QCoro::Task<bool> probe();
    void prune(const QList<SongEntity_c> &previous);
    // whether the list differs from the one the scan began with
    bool listChanged() const { return m_listChanged; }
    const WvnLocalFileConfig_c &config() const { return m_config; }

private:
    using Record = LocalLibrary::Record;
    using ItemState = LocalLibrary::ItemState;
    using FileStamp = LocalLibrary::FileStamp;
    // a file to probe, by its place in the walk's files, with the sid it keeps (-1: a new song)
    struct Pending {
        qsizetype entry;
        qint64 keepSid;
    };
    // pending files [begin, end); the new files' chunks started during the walk keep their batch
    struct ProbeChunk {
        qsizetype begin;
        qsizetype end;
        std::optional<WvnMediaCoder_c::LocalSongBatch> started;
    };

    QCoro::Task<bool> pick();
    void stageSids(qsizetype newFiles);
    std::vector<ProbeChunk> chunks();
    QCoro::Task<QList<std::optional<SongEntity_c>>> probeChunk(ProbeChunk &chunk);
    void merge(const ProbeChunk &chunk, QList<std::optional<SongEntity_c>> &songs);
    void takeIn(QList<std::optional<SongEntity_c>> &songs, const QList<qsizetype> &added,
                const QList<QString> &addedFolders);
    void indexList();
    bool underMissing(const SongEntity_c &song) const;

    LocalLibrary &m_lib;
    const AliveToken::Watch m_alive;
    const WvnLocalFileConfig_c m_config; // as the scan began
    const bool m_increment;
    const LocalLibrary::UpdateList m_update;
    // records of the paths known before the walk, and of those it took in
    QHash<QString, Record> m_records;
    WvnLocalFileWalk::Result m_walked;
    std::vector<WvnMediaCoder_c::LocalSongBatch> m_started;
    QList<Pending> m_pending;
    qsizetype m_newFiles = 0;
    QHash<qint64, qsizetype> m_indexBySid;
    bool m_listChanged;
    QElapsedTimer m_shown;
    // the sids of the list, kept as songs are added; gathered again if the list's size changed
    // meanwhile (only removals happen beside a scan, and a removed sid left in the set is harmless)
    QSet<qint64> m_taken;
    qsizetype m_takenFor = -1;
};
