#include "store/library/library_scan.h"

#include "entity/record_json.h"
#include "entity/song_sort.h"
#include "manager/media_probe.h"
#include "platform/volumes.h"
#include "quillon/util/clock.h"
#include "quillon/util/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <coroutine>

namespace {

constexpr qsizetype kProbeChunk = 256;
constexpr qsizetype kFilesPerTurn = 2048;

const MyLogger &scanLog()
{
    return EntityLog::playlistStore();
}

QString scannedPath(const SongEntity_c &song)
{
    return song.audio.isEmpty() ? QString() : song.audio.first().src;
}

// Lets the event loop run (timers, input, frames) before the step goes on: a scan's
// steps on this thread are cut into pieces that leave the window its frames.
struct ScanEventTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

} // namespace

// ---------------------------------------------------------------- the starter

QCoro::Task<bool> LocalLibrary::scan(bool incrementScan, UpdateList update, MyObj_c<bool> *changed,
                                     QList<SongEntity_c> previous)
{
    LibraryScan steps(*this, incrementScan, std::move(update));
    auto recalling = steps.recall();
    if (!co_await recalling)
        co_return false;
    try {
        auto walking = steps.walk();
        if (!co_await walking)
            co_return false;
        auto probing = steps.probe();
        if (!co_await probing)
            co_return false;
        // the maps are taken as they are now, and written while the list is sorted and its
        // rows made; the load ends once they are written
        m_savingCategories.emplace(saveCategories());
        steps.prune(previous);
        if (steps.listChanged())
            changed->value = true;
        co_return true;
    } catch (const std::exception &e) {
        scanLog().severe(MyLogItem(QStringLiteral("读取本地歌曲出错"),
                                   {EntityLog::what(e),
                                    QStringLiteral("localSongs.length: ") + QString::number(localSongsList.song.size()),
                                    steps.config().toString()}));
        if (localSongsList.song.isEmpty())
            co_return false;
    }
    // the maps as they were taken before the error, when they were
    if (!m_savingCategories)
        m_savingCategories.emplace(saveCategories());
    changed->value = true;
    co_return true;
}

LibraryScan::LibraryScan(LocalLibrary &library, bool incrementScan, LocalLibrary::UpdateList update)
    : m_lib(library)
    , m_alive(library.m_alive.watch())
    , m_config(library.localFileConfig)
    , m_increment(incrementScan)
    , m_update(std::move(update))
    , m_listChanged(!incrementScan)
{
}

// ---------------------------------------------------------------- recall

// The report's start, the folders to scan that are not there, and the records of the
// paths the list knows (an incremental scan) or the categories emptied (a full one).
QCoro::Task<bool> LibraryScan::recall()
{
    const WvnLocalFileConfig_c &config = m_config;
    LocalScanReport &report = m_lib.m_report;
    report.scanned = true;
    report.limitSize = config.limitSize;
    if (config.findType == WvnLocalFileFindType_e::BySoft)
        for (const QString &p : config.paths) {
            const QString folder = QDir::cleanPath(QFileInfo(p).absoluteFilePath());
            if (!QFileInfo(folder).exists())
                report.missingFolders << folder;
        }
    if (!m_increment) {
        // emptied now and written after the walk, so a scan cut short leaves the stored maps
        for (WvnSongsCategory_c *c : {&m_lib.folderCategory, &m_lib.artistCategory, &m_lib.albumCategory})
            c->reset();
        co_return true;
    }
    for (WvnSongsCategory_c *c : {&m_lib.folderCategory, &m_lib.artistCategory, &m_lib.albumCategory}) {
        if (c->isLoaded())
            continue;
        auto loading = c->loadMap();
        co_await loading;
        if (!m_alive)
            co_return false;
    }
    const QList<SongEntity_c> &list = m_lib.localSongsList.song;
    m_records.reserve(list.size());
    for (const SongEntity_c &s : list) {
        const QString path = scannedPath(s);
        if (!path.isEmpty())
            m_records.insert(path, Record{s.sid, ItemState::NotReadSong});
    }
    co_return true;
}

// ---------------------------------------------------------------- walk

// Walks the folders on a worker; new files are read on the probe workers as the walk
// finds them, a chunk at a time, by the rule that picks what to probe.
QCoro::Task<bool> LibraryScan::walk()
{
    const WvnLocalFileConfig_c &config = m_config;
    WvnLocalFileWalk::Request request;
    request.config = config;
    request.ignorePaths = config.ignorePaths;
    QList<WvnLocalFileWalk::Failure> failures;
    if (config.findType == WvnLocalFileFindType_e::BySoft) {
        if (config.paths.isEmpty()) {
            const std::optional<QStringList> roots = m_lib.m_roots ? m_lib.m_roots() : std::nullopt;
            if (!roots)
                co_return false;
            auto listing = QtConcurrent::run([roots = *roots] {
                QList<WvnLocalFileWalk::Failure> f;
                QStringList entries = WvnLocalFileWalk::listRoots(roots, &f);
                return std::make_pair(entries, f);
            });
            const auto listed = co_await listing;
            if (!m_alive)
                co_return false;
            request.entries = listed.first;
            failures = listed.second;
            request.fullLimit = true;
        } else {
            for (const QString &p : config.paths)
                request.entries << QDir::cleanPath(QFileInfo(p).absoluteFilePath());
            request.fullLimit = false;
        }
    }
    // what the sort at the end needs is made while the files are walked and probed
    if (const auto sortType = m_lib.localFileConfig->type; sortType == WvnLocalFileSortType_e::Name
        || sortType == WvnLocalFileSortType_e::Artist || sortType == WvnLocalFileSortType_e::FileName)
        QThreadPool::globalInstance()->start(&WvnSongSort::prepareTextKeys);
    struct EarlyProbes {
        QHash<QString, Record> known;
        QHash<QString, FileStamp> unreadable;
        // a path met twice (a file given as a start, too) is read once; one start meets
        // each path once, and then its hashing is spared
        bool twice = false;
        QSet<QString> queued;
        QStringList next;
        std::vector<WvnMediaCoder_c::LocalSongBatch> started;
        void flush()
        {
            if (!next.isEmpty())
                started.push_back(WvnMediaCoder_c::startLocalSongInfos(std::exchange(next, {})));
        }
    };
    const auto early = std::make_shared<EarlyProbes>();
    if (WvnMediaCoder_c::to().readsOnWorkers()) {
        early->twice = request.entries.size() > 1;
        early->known = m_records;
        early->unreadable = m_lib.m_unreadable;
        request.onFile = [early](const WvnLocalFileEntry &e) {
            if (early->known.contains(e.path))
                return;
            const auto broken = early->unreadable.constFind(e.path);
            if (broken != early->unreadable.cend() && broken->size == e.size && broken->changeTimeMs == e.changeTimeMs)
                return;
            if (early->twice) {
                if (early->queued.contains(e.path))
                    return;
                early->queued.insert(e.path);
            }
            early->next << e.path;
            if (early->next.size() >= kProbeChunk)
                early->flush();
        };
    }
    const auto cancel = m_lib.m_cancel;
    QPointer<LocalLibrary> self(&m_lib);
    auto walking = QtConcurrent::run([request, cancel, self, early] {
        const auto flushed = qScopeGuard([&early] { early->flush(); });
        return WvnLocalFileWalk::walk(
            request,
            [self](qint64 seen) {
                // the application outlives the walk; the store is looked at on its own thread only
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [self, seen] {
                        if (self)
                            self->setProgress(seen, self->m_toProbe, self->m_probed);
                    },
                    Qt::QueuedConnection);
            },
            cancel);
    });
    m_walked = co_await walking;
    // the walk's copies go, so the maps change without being copied
    m_started = std::move(early->started);
    early->known = {};
    early->unreadable = {};
    early->queued = {};
    if (!m_alive)
        co_return false;
    failures += m_walked.failures;
    m_lib.m_report.tooSmall += int(m_walked.refusedBySize);
    for (const auto &f : std::as_const(failures))
        scanLog().severe(MyLogItem(QStringLiteral("本地文件列表读取出错"), {f.error, f.path}));
    co_return true;
}

// ---------------------------------------------------------------- probe

// The list's positions by sid: the list may change while the scan waits (a song
// ignored or deleted).
void LibraryScan::indexList()
{
    const QList<SongEntity_c> &list = m_lib.localSongsList.song;
    m_indexBySid.clear();
    for (qsizetype i = 0; i < list.size(); ++i)
        m_indexBySid.insert(list[i].sid, i);
}

// What must be probed: new files, and known files that changed since.
QCoro::Task<bool> LibraryScan::pick()
{
    if (m_increment) {
        m_indexBySid.reserve(m_lib.localSongsList.song.size());
        indexList();
    }
    QList<Pending> changedKnown;
    m_records.reserve(m_records.size() + m_walked.files.size());
    for (qsizetype i = 0; i < m_walked.files.size(); ++i) {
        if (i > 0 && i % kFilesPerTurn == 0) {
            ScanEventTurn turn;
            co_await turn;
            if (!m_alive)
                co_return false;
            if (m_increment)
                indexList();
        }
        const WvnLocalFileEntry &e = m_walked.files[i];
        auto rec = m_records.find(e.path);
        if (rec == m_records.end()) {
            // a file that gave no song is probed again only once it changed
            const auto broken = m_lib.m_unreadable.constFind(e.path);
            if (broken != m_lib.m_unreadable.cend() && broken->size == e.size
                && broken->changeTimeMs == e.changeTimeMs) {
                ++m_lib.m_report.unreadable;
                continue;
            }
            m_pending.push_back({i, -1});
            m_records.insert(e.path, Record{-1, ItemState::HadReadFileOrDir});
            continue;
        }
        // a known file the configuration refuses now is not walked: pruned
        if (rec->state != ItemState::NotReadSong || !m_increment)
            continue;
        const auto index = m_indexBySid.constFind(rec->sid);
        if (index == m_indexBySid.cend())
            continue;
        const SongEntity_c &known = m_lib.localSongsList.song[*index];
        const bool same = known.info.lasted_time == e.changeTimeMs && !known.audio.isEmpty()
            && known.audio.first().info->size == e.size;
        rec->state = ItemState::HadReadSong;
        if (!same)
            changedKnown.push_back({i, rec->sid});
    }
    m_newFiles = m_pending.size();
    m_pending += changedKnown;
    co_return true;
}

// A full scan stages its rows as its songs are taken in: the new songs' sids are drawn now.
void LibraryScan::stageSids(qsizetype newFiles)
{
    const QList<SongEntity_c> &list = m_lib.localSongsList.song;
    auto stage = std::make_shared<LocalLibrary::ScanStage>();
    QSet<qint64> drawn;
    drawn.reserve(list.size() + newFiles);
    for (const SongEntity_c &s : list)
        drawn.insert(s.sid);
    stage->sids.reserve(size_t(newFiles));
    for (qsizetype k = 0; k < newFiles; ++k) {
        const qint64 sid = SongEntity_c::randSid(drawn);
        drawn.insert(sid);
        stage->sids.push_back(sid);
    }
    std::sort(stage->sids.begin(), stage->sids.end());
    m_lib.m_stage = std::move(stage);
}

// The chunks to probe; the new files' chunks started during the walk are taken as they
// are when they name the same files.
std::vector<LibraryScan::ProbeChunk> LibraryScan::chunks()
{
    std::vector<ProbeChunk> chunks;
    qsizetype covered = 0;
    for (WvnMediaCoder_c::LocalSongBatch &batch : m_started) {
        const QStringList &paths = batch.paths();
        bool same = covered + paths.size() <= m_newFiles;
        for (qsizetype k = 0; same && k < paths.size(); ++k)
            same = m_walked.files[m_pending[covered + k].entry].path == paths[k];
        if (!same)
            break;
        chunks.push_back({covered, covered + paths.size(), std::move(batch)});
        covered += paths.size();
    }
    m_started.clear();
    for (qsizetype start = covered; start < m_pending.size(); start += kProbeChunk)
        chunks.push_back({start, qMin(m_pending.size(), start + kProbeChunk), std::nullopt});
    return chunks;
}

QCoro::Task<QList<std::optional<SongEntity_c>>> LibraryScan::probeChunk(ProbeChunk &chunk)
{
    if (chunk.started)
        return WvnMediaCoder_c::takeLocalSongInfos(std::move(*chunk.started));
    QStringList paths;
    for (qsizetype k = chunk.begin; k < chunk.end; ++k)
        paths << m_walked.files[m_pending[k].entry].path;
    return WvnMediaCoder_c::to().loadLocalSongInfos(paths, false);
}

// Probes the picked files a chunk at a time, side by side on the probe workers, and
// merges each chunk as it comes.
QCoro::Task<bool> LibraryScan::probe()
{
    auto picking = pick();
    if (!co_await picking)
        co_return false;
    if (!m_increment && m_lib.m_stageWrite && m_newFiles > 0)
        stageSids(m_newFiles);
    m_lib.setProgress(m_walked.seen, m_pending.size(), 0);
    std::vector<ProbeChunk> chunks = this->chunks();
    if (m_newFiles > 0)
        m_lib.localSongsList.song.reserve(m_lib.localSongsList.song.size() + m_newFiles);
    // the next chunk is probing while this one is taken in, so the workers never wait
    std::optional<QCoro::Task<QList<std::optional<SongEntity_c>>>> nextProbe;
    if (!chunks.empty())
        nextProbe.emplace(probeChunk(chunks.front()));
    for (size_t c = 0; c < chunks.size(); ++c) {
        auto probing = std::move(*nextProbe);
        nextProbe.reset();
        if (c + 1 < chunks.size())
            nextProbe.emplace(probeChunk(chunks[c + 1]));
        QList<std::optional<SongEntity_c>> songs = co_await probing;
        if (!m_alive)
            co_return false;
        merge(chunks[c], songs);
        m_lib.setProgress(m_walked.seen, m_pending.size(), chunks[c].end);
        // the next chunk may be probed already: the window has its turn first
        ScanEventTurn turn;
        co_await turn;
        if (!m_alive)
            co_return false;
    }
    co_return true;
}

// ---------------------------------------------------------------- merge

// A probed chunk into the list: changed known songs in place (or dropped when they
// no longer read), new ones appended unless ignored now.
void LibraryScan::merge(const ProbeChunk &chunk, QList<std::optional<SongEntity_c>> &songs)
{
    // positions are found again by sid, and what is ignored now stays out
    if (m_increment)
        indexList();
    const QStringList ignoredNow = WvnLocalFileWalk::normaliseIgnorePaths(m_lib.localFileConfig->ignorePaths);
    QList<qsizetype> added; // of the chunk's songs, those taken in
    QList<QString> addedFolders;
    added.reserve(chunk.end - chunk.begin);
    addedFolders.reserve(chunk.end - chunk.begin);
    for (qsizetype k = chunk.begin; k < chunk.end; ++k) {
        const WvnLocalFileEntry &e = m_walked.files[m_pending[k].entry];
        // a file the probe could not read has no duration: it is no song
        std::optional<SongEntity_c> &song = songs[k - chunk.begin];
        if (song && !song->info.duration)
            song.reset();
        if (m_pending[k].keepSid >= 0) {
            const auto at = m_indexBySid.constFind(m_pending[k].keepSid);
            if (at == m_indexBySid.cend())
                continue;
            if (!song) {
                m_records[e.path].state = ItemState::NotReadSong; // unreadable now: dropped
                m_lib.m_unreadable.insert(e.path, FileStamp{e.size, e.changeTimeMs});
                ++m_lib.m_report.unreadable;
                continue;
            }
            SongEntity_c &known = m_lib.localSongsList.song[*at];
            SongEntity_c fresh = std::move(*song);
            fresh.sid = known.sid;
            fresh.info.append_time = known.info.append_time;
            known = std::move(fresh);
            m_listChanged = true;
            continue;
        }
        if (!song) {
            m_records.remove(e.path); // a file the probe cannot read has no record
            m_lib.m_unreadable.insert(e.path, FileStamp{e.size, e.changeTimeMs});
            ++m_lib.m_report.unreadable;
            continue;
        }
        m_lib.m_unreadable.remove(e.path);
        if (WvnLocalFileWalk::isIgnored(e.path, ignoredNow))
            continue;
        added << k - chunk.begin;
        addedFolders << e.folder;
    }
    if (!added.isEmpty())
        takeIn(songs, added, addedFolders);
}

// New songs appended to the list (with staged sids where the rows are staged), filed in
// the categories, and their rows made on the probe workers. Each song is moved once,
// from the chunk into the list: each move of a song allocates.
void LibraryScan::takeIn(QList<std::optional<SongEntity_c>> &songs, const QList<qsizetype> &added,
                         const QList<QString> &addedFolders)
{
    PlaylistEntity_c &songList = m_lib.localSongsList;
    const std::shared_ptr<LocalLibrary::ScanStage> &stage = m_lib.m_stage;
    m_lib.m_report.added += int(added.size());
    const qsizetype first = songList.song.size();
    if (m_takenFor != songList.song.size()) {
        m_taken.clear();
        m_taken.reserve(songList.song.size() + m_newFiles);
        for (const SongEntity_c &s : std::as_const(songList.song))
            m_taken.insert(s.sid);
    }
    PlaylistEntity_c::cGrowFor(songList.song, added.size());
    const qint64 now = Clock::get().nowMs();
    for (const qsizetype k : added) {
        std::optional<qint64> staged;
        if (stage && stage->nextSid < stage->sids.size())
            staged = stage->sids[stage->nextSid++];
        PlaylistEntity_c::cAddSong(songList.song, std::move(*songs[k]), m_taken, now, staged);
    }
    m_takenFor = songList.song.size();
    songList.song_num = songList.song.size();
    songList.songAvailable = true;
    const QList<SongEntity_c> &list = songList.song;
    QList<const SongEntity_c *> filed;
    QStringList byFolder, byArtist, byAlbum;
    filed.reserve(added.size());
    byFolder.reserve(added.size());
    byArtist.reserve(added.size());
    byAlbum.reserve(added.size());
    for (qsizetype i = first; i < list.size(); ++i) {
        const SongEntity_c &song = list[i];
        const QString &folder = addedFolders[i - first];
        if (m_increment)
            m_indexBySid.insert(song.sid, i);
        filed << &song;
        byFolder << m_lib.folderCategory.keyOf(song, folder);
        byArtist << m_lib.artistCategory.keyOf(song, folder);
        byAlbum << m_lib.albumCategory.keyOf(song, folder);
    }
    m_lib.folderCategory.fileSongs(filed, byFolder);
    m_lib.artistCategory.fileSongs(filed, byArtist);
    m_lib.albumCategory.fileSongs(filed, byAlbum);
    // their rows are made now on the probe workers, ahead of the probes still queued,
    // for the list's write at the end
    using Rows = LocalLibrary::Rows;
    auto rowing = std::make_shared<QPromise<std::shared_ptr<Rows>>>();
    rowing->start();
    m_lib.m_scannedRows.push_back(rowing->future());
    // staged as soon as they are made, not when the next chunk comes in: the last rows of
    // a scan would wait for its end
    QPointer<LocalLibrary> library(&m_lib);
    WvnMediaProbe_c::pool().start(
        [rowing, library, songs = QList<SongEntity_c>(list.cbegin() + first, list.cend())] {
            const WvnMediaProbe_c::BackgroundWork background;
            auto made = std::make_shared<Rows>();
            made->rows.reserve(songs.size());
            for (const SongEntity_c &song : songs)
                made->rows.push_back(LocalSongEntityDB::ofListSong(song).toRaw());
            made->songs = songs;
            rowing->addResult(std::move(made));
            rowing->finish();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [library] {
                    if (library)
                        library->stageScannedRows();
                },
                Qt::QueuedConnection);
        },
        1);
    m_listChanged = true;
    // views take the list at most once a second: each copy they keep makes the next
    // chunk's append copy every song before it
    if (!m_shown.isValid() || m_shown.hasExpired(1000)) {
        m_update(songList.song);
        m_shown.start();
    }
}

// ---------------------------------------------------------------- prune

// A folder that is not there (an unmounted drive) keeps the songs it had.
bool LibraryScan::underMissing(const SongEntity_c &song) const
{
    const QString path = scannedPath(song);
    const QStringList &missing = m_lib.m_report.missingFolders;
    return !path.isEmpty() && std::any_of(missing.cbegin(), missing.cend(), [&path](const QString &f) {
               return Volumes::isAtOrBelow(path, f);
           });
}

// Songs not met again leave the list, but for those under a folder that is missing;
// a full scan takes those back from the list it began with.
void LibraryScan::prune(const QList<SongEntity_c> &previous)
{
    PlaylistEntity_c &songList = m_lib.localSongsList;
    const auto clearCategories = [this] {
        m_lib.folderCategory.clearLoad();
        m_lib.artistCategory.clearLoad();
        m_lib.albumCategory.clearLoad();
    };
    QSet<qint64> gone;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
        if (it->state == ItemState::NotReadSong && it->sid >= 0)
            gone.insert(it->sid);
    if (!m_lib.m_report.missingFolders.isEmpty()) {
        for (const SongEntity_c &s : std::as_const(songList.song))
            if (underMissing(s))
                gone.remove(s.sid);
        if (!m_increment) {
            // a full scan starts from nothing: the missing folders' songs come back as they were
            QSet<qint64> sids;
            QSet<QString> paths;
            for (const SongEntity_c &s : std::as_const(songList.song)) {
                sids.insert(s.sid);
                paths.insert(scannedPath(s));
            }
            QList<SongEntity_c> list = songList.song;
            for (const SongEntity_c &s : previous)
                if (underMissing(s) && !sids.contains(s.sid) && !paths.contains(scannedPath(s)))
                    list << s;
            if (list.size() != songList.song.size()) {
                songList.setSongs(list);
                clearCategories();
            }
        }
    }
    qsizetype removed = 0;
    for (const SongEntity_c &s : std::as_const(songList.song))
        removed += gone.contains(s.sid) ? 1 : 0;
    m_lib.m_report.removed = int(removed);
    if (gone.isEmpty())
        return;
    QList<SongEntity_c> kept;
    kept.reserve(songList.song.size());
    for (const SongEntity_c &s : std::as_const(songList.song))
        if (!gone.contains(s.sid))
            kept << s;
    songList.setSongs(kept);
    clearCategories();
    m_listChanged = true;
}
