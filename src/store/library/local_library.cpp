#include "store/library/local_library.h"
#include "store/library/library_scan.h"

#include "database/manager/database.h"
#include "database/sql/local_song.h"
#include "database/sql/song_hash.h"
#include "entity/record_json.h"
#include "entity/song_sort.h"
#include "platform/volumes.h"
#include "quillon/store/store_setting_impl.h"
#include "quillon/util/clock.h"
#include "quillon/util/event.h"
#include "quillon/util/global_util.h"
#include "quillon/util/logger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <vector>

template class MyStoreSetting<WvnLocalFileConfig_c>;

namespace {

constexpr qsizetype kDigestRowBatch = 256;
constexpr qsizetype kRowBlock = 512;
constexpr qint64 kDigestChunk = 1 << 20;

const MyLogger &log()
{
    return EntityLog::playlistStore();
}

// Both digests in one pass over the file, a piece at a time.
struct DigestJob {
    enum class Outcome { Digested, CopyRow, Missing, TooLarge, Failed };
    Outcome outcome = Outcome::Missing;
    LocalLibrary::Digest digest;
    QString error;
};

DigestJob digestFile(const QString &path, std::optional<qint64> rowSize)
{
    DigestJob job;
    QFile file(path);
    const QFileInfo fi(path);
    if (!fi.exists())
        return job; // gone since the scan: skipped without a word
    const qint64 size = fi.size();
    if (rowSize && *rowSize == size) {
        job.outcome = DigestJob::Outcome::CopyRow;
        return job;
    }
    if (size > LocalLibrary::maxDigestSize) {
        job.outcome = DigestJob::Outcome::TooLarge;
        return job;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        job.outcome = DigestJob::Outcome::Failed;
        job.error = file.errorString();
        return job;
    }
    QCryptographicHash md5(QCryptographicHash::Md5);
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    QByteArray chunk(kDigestChunk, Qt::Uninitialized);
    qint64 total = 0;
    while (true) {
        const qint64 n = file.read(chunk.data(), kDigestChunk);
        if (n < 0) {
            job.outcome = DigestJob::Outcome::Failed;
            job.error = file.errorString();
            return job;
        }
        if (n == 0)
            break;
        const QByteArrayView piece(chunk.constData(), n);
        md5.addData(piece);
        sha1.addData(piece);
        total += n;
        if (total > LocalLibrary::maxDigestSize) { // it grew past the limit while read
            job.outcome = DigestJob::Outcome::TooLarge;
            return job;
        }
    }
    job.outcome = DigestJob::Outcome::Digested;
    job.digest.size = total;
    job.digest.md5 = QString::fromLatin1(md5.result().toHex());
    job.digest.sha1 = QString::fromLatin1(sha1.result().toHex());
    return job;
}

// Whether a write committed.
template<class T> QCoro::Task<bool> succeeded(DbOp<T> op)
{
    const std::optional<T> done = co_await op;
    co_return done.has_value();
}

// Each text is let go once decoded, so the texts and the songs are not all held at once.
QList<SongEntity_c> decodeRows(QStringList &texts)
{
    QList<SongEntity_c> songs;
    songs.reserve(texts.size());
    for (QString &t : texts) {
        songs.push_back(SongEntity_c::fromJsonStr(t));
        t = QString();
    }
    texts = QStringList();
    return songs;
}

} // namespace

struct LocalLibrary::ScannedWrite {
    QList<SongEntity_c> songs; // what the rows were made from
    bool staged = false;
    QList<DbRawRow> rows;  // every song's; where staged, those to put beside the staged ones
    QList<qint64> removed; // where staged, the staged ids of songs no longer in the list
};

QString LocalScanReport::summary(bool ok) const
{
    if (saveFailed)
        return QStringLiteral("扫描失败：歌曲列表保存失败，列表保持原样");
    if (!ok)
        return QStringLiteral("扫描失败");
    QString text = QStringLiteral("扫描完成：新增%1首").arg(added);
    if (removed > 0)
        text += QStringLiteral("，移除%1首").arg(removed);
    if (skipped() > 0) {
        QStringList why;
        if (tooSmall > 0)
            why << QStringLiteral("%1个小于%2KB").arg(tooSmall).arg(qRound(limitSize / 1024));
        if (unreadable > 0)
            why << QStringLiteral("%1个无法读取").arg(unreadable);
        text += QStringLiteral("，跳过%1个文件（%2）").arg(skipped()).arg(why.join(QStringLiteral("，")));
    }
    if (!missingFolders.isEmpty())
        text += QStringLiteral("；未找到文件夹：%1（其中的歌曲已保留）").arg(missingFolders.join(QStringLiteral("、")));
    // most ogg, opus and m4a files are under the minimum: say how to take them in
    if (tooSmall > 0)
        text += QStringLiteral("。要加入小于%1KB的歌曲，请在扫描设置中关闭“忽略小于%1KB的歌曲”后再扫描")
                    .arg(qRound(limitSize / 1024));
    return text;
}

LocalLibrary::LocalLibrary(QObject *parent)
    : MyStore(parent)
{
    localSongsList.pid = PlaylistEntity_c::pidLocalSongs;
    localSongsList.name = QStringLiteral("本地歌曲");
    localSongsList.state = 200;
    localSongsList.access = 200;
    localSongsList.type = 101;
    m_roots = [] { return Volumes::scanRoots(); };
}

LocalLibrary::~LocalLibrary()
{
    m_cancel->store(true); // a walk still running stops at its next folder
}

QCoro::Task<> LocalLibrary::initDo()
{
    beginLoad();
    auto loading = loadSettings();
    co_await loading;
    finishLoad();
}

void LocalLibrary::setProgress(qint64 seen, qint64 toProbe, qint64 probed)
{
    if (seen == m_seen && toProbe == m_toProbe && probed == m_probed)
        return;
    m_seen = seen;
    m_toProbe = toProbe;
    m_probed = probed;
    emit scanProgressChanged();
}

// ---------------------------------------------------------------- load

QCoro::Task<bool> LocalLibrary::load_localSongs(SongHashCalcType_e hashType, bool forceLoad, bool tryCache,
                                                LoadOptions options)
{
    const AliveToken::Watch alive = m_alive.watch();
    if (m_loading) {
        // a second load reports what the running one gives
        while (m_loading) {
            auto nap = Clock::sleep(std::chrono::milliseconds(500));
            co_await nap;
            if (!alive)
                co_return false;
        }
        if (options.onUpdateList)
            options.onUpdateList(localSongsList.song);
        co_return true;
    }
    m_loading = true;
    m_scannedRows.clear();
    // a stage a load cut short left: the stored rows get their indexes back
    if (std::exchange(m_stage, {}))
        DbCollectionCore(LocalSongEntityDB::collectionId).stageDrop();
    // a load that digests writes after the digests: nothing is staged
    m_stageWrite = hashType == SongHashCalcType_e::None;
    m_loadedSort.reset();
    m_report = LocalScanReport();
    setProgress(0, 0, 0);
    emit scanProgressChanged();
    MyObj_c<bool> changed(false);
    // what is stored: a list that cannot be written is not the one shown either
    const QList<SongEntity_c> storedSongs = localSongsList.song;
    const bool storedAvailable = localSongsList.songAvailable;
    const UpdateList report = options.onUpdateList;
    auto throttle = std::make_shared<MyEventThrottle_c<std::optional<QList<SongEntity_c>>>>(
        1000, [report](const std::optional<QList<SongEntity_c>> &songs) {
            if (report)
                report(songs);
        },
        true);
    // the throttle keeps the last list it was given: with no one to report to it keeps
    // none, or the next chunk of a scan would copy every song to append to a shared list
    const UpdateList update = [throttle, report](const std::optional<QList<SongEntity_c>> &songs) {
        if (report)
            throttle->notify(songs);
    };

    bool loaded = false;
    try {
        auto loading = loadList(forceLoad, options.doScan, options.incrementScan, update, &changed, tryCache);
        loaded = co_await loading;
        if (!alive)
            co_return false;
        // a list to be written without digests is written as it is now, beside the sort:
        // rows go by rising id, so the order the sort gives changes none of them; a load
        // that digests writes after the digests
        std::optional<QCoro::Task<std::shared_ptr<ScannedWrite>>> ahead;
        std::shared_ptr<ScanStage> stage = std::exchange(m_stage, {});
        if (loaded && changed.value && hashType == SongHashCalcType_e::None && !localSongsList.song.isEmpty())
            ahead.emplace(scannedWrite(localSongsList.song, std::exchange(m_scannedRows, {}), std::move(stage)));
        else if (stage)
            DbCollectionCore(LocalSongEntityDB::collectionId).stageDrop(); // its failure is logged
        m_scannedRows.clear();
        // a list read from its rows was sorted as it was decoded
        const auto loadedSort = std::exchange(m_loadedSort, std::nullopt);
        const bool sorted = loadedSort && loadedSort->first == localFileConfig->type
            && loadedSort->second == localFileConfig->order;
        std::optional<QCoro::Task<bool>> sorting;
        QList<SongEntity_c> sortedSongs;
        if (loaded && !sorted)
            sorting.emplace(sortOffThread(&sortedSongs));
        // the rows are the list's as long as its songs stay those they were made from: a
        // copy shares them, so that any change to the list shows as a list of its own
        QList<SongEntity_c> rowsOf;
        std::optional<QCoro::Task<bool>> writing;
        bool stagedWrite = false;
        if (ahead) {
            auto making = std::move(*ahead);
            ahead.reset();
            std::shared_ptr<ScannedWrite> rows = co_await making;
            if (!alive)
                co_return false;
            // the maps are written first: the staged rows' end lets the log be copied into
            // the file, which a write queued after it would wait for
            if (auto categories = std::exchange(m_savingCategories, std::nullopt)) {
                co_await *categories;
                if (!alive)
                    co_return false;
            }
            const DbCollectionCore songRows(LocalSongEntityDB::collectionId);
            stagedWrite = rows->staged;
            if (rows->staged)
                writing.emplace(succeeded(songRows.stageEnd(std::exchange(rows->rows, {}), std::exchange(rows->removed, {}))));
            else
                writing.emplace(succeeded(songRows.replaceAll(std::exchange(rows->rows, {}))));
            // while the sort runs, it holds the songs; a copy here would make its reordering
            // copy every song
            if (!sorting)
                rowsOf = rows->songs;
            rows.reset();
        }
        bool sortedSame = true;
        if (sorting) {
            auto ending = std::move(*sorting);
            sorting.reset();
            sortedSame = co_await ending;
            if (!alive)
                co_return false;
            rowsOf = std::exchange(sortedSongs, {});
        }
        if (loaded) {
            update(localSongsList.song);
            auto digesting = calcMissingDigests(hashType, options.onSuccess, &changed);
            co_await digesting;
            if (!alive)
                co_return false;
        }
        if (changed.value) {
            bool saved = false;
            bool again = true;
            if (writing) {
                // a song changed since the rows were made: written again
                const bool same = sortedSame && localSongsList.song.constData() == rowsOf.constData();
                rowsOf = {};
                auto ending = std::move(*writing);
                writing.reset();
                saved = co_await ending;
                // a staged replacement that did not commit leaves the stored rows as they
                // were: they get their indexes back
                if (!saved && stagedWrite)
                    DbCollectionCore(LocalSongEntityDB::collectionId).stageDrop();
                if (!alive)
                    co_return false;
                again = saved && !same;
            }
            if (again) {
                auto saving = saveLocalSonglist();
                saved = co_await saving;
            }
            if (!alive)
                co_return false;
            if (!saved) {
                log().severe(MyLogItem(QStringLiteral("保存本地歌曲列表失败"),
                                       {QStringLiteral("localSongs.length: ") + QString::number(localSongsList.song.size())}));
                m_report.saveFailed = true;
                if (storedAvailable)
                    localSongsList.setSongs(storedSongs);
                else
                    localSongsList.setSongs(std::nullopt);
                for (WvnSongsCategory_c *c : {&folderCategory, &artistCategory, &albumCategory})
                    c->clearLoad();
                this->update();
                loaded = false;
            }
        }
        throttle->clear(localSongsList.song);
        if (auto categories = std::exchange(m_savingCategories, std::nullopt)) {
            co_await *categories;
            if (!alive)
                co_return false;
        }
    } catch (...) {
        if (alive) {
            m_loading = false;
            emit scanProgressChanged();
        }
        throw;
    }
    if (!alive)
        co_return false;
    m_loading = false;
    emit scanProgressChanged();
    co_return loaded;
}

QCoro::Task<bool> LocalLibrary::loadList(bool forceLoad, bool doScan, bool incrementScan, UpdateList update,
                                         MyObj_c<bool> *changed, bool tryCache)
{
    const AliveToken::Watch alive = m_alive.watch();
    if (!forceLoad && localSongsList.songAvailable)
        co_return true;
    const QList<SongEntity_c> previous = localSongsList.song;
    if (!incrementScan) {
        localSongsList.setSongs(std::nullopt);
        update(std::nullopt);
        this->update();
    }
    if (tryCache) {
        auto reading = WvnDataBase::localSong().findAll();
        auto rows = co_await reading;
        if (!alive)
            co_return false;
        QStringList texts;
        if (rows) {
            texts.reserve(rows->size());
            for (const auto &row : *rows)
                if (row.info.data && !row.info.data->isEmpty())
                    texts << *row.info.data;
            rows.reset(); // the texts are the worker's to free as it decodes them
        }
        if (!texts.isEmpty()) {
            // decoding and sorting thousands of songs is no work for the UI thread; the
            // list is sorted where it is made, so no second copy of it is made to sort
            const WvnLocalFileSortType_e type = localFileConfig->type;
            const MySortOrder_e order = localFileConfig->order;
            const bool sortHere = type != WvnLocalFileSortType_e::Rand;
            auto decoding = QtConcurrent::run([texts = std::move(texts), type, order, sortHere]() mutable {
                QList<SongEntity_c> songs = decodeRows(texts);
                if (sortHere)
                    WvnSongSort::sortSongs(songs, type, order);
                return songs;
            });
            QList<SongEntity_c> songs = co_await decoding;
            if (!alive)
                co_return false;
            if (sortHere)
                m_loadedSort = {type, order};
            localSongsList.setSongs(std::move(songs));
            update(localSongsList.song);
            this->update();
            co_return true;
        }
    }
    if (!doScan)
        co_return false;
    auto scanning = scan(incrementScan, update, changed, previous);
    co_return co_await scanning;
}

QCoro::Task<> LocalLibrary::saveCategories()
{
    // all three are made side by side on workers; their rows then share one transaction
    std::vector<QCoro::Task<bool>> saving;
    for (WvnSongsCategory_c *c : {&folderCategory, &artistCategory, &albumCategory})
        if (c->isDirty())
            saving.push_back(c->saveSidFloders());
    for (auto &task : saving)
        co_await task;
}

// ---------------------------------------------------------------- sort and save

void LocalLibrary::setLocalSongSort(WvnLocalFileSortType_e type, MySortOrder_e order)
{
    WvnLocalFileConfig_c &c = localFileConfig.edit();
    const bool differs = c.type != type || c.order != order;
    c.type = type;
    c.order = order;
    if (differs)
        emit localFileConfigChanged();
    saveLocalSongsConfig();
    WvnSongSort::sortSongs(localSongsList.song, type, order);
    update();
}

QCoro::Task<bool> LocalLibrary::sortOffThread(QList<SongEntity_c> *keep)
{
    const AliveToken::Watch alive = m_alive.watch();
    const WvnLocalFileSortType_e type = localFileConfig->type;
    const MySortOrder_e order = localFileConfig->order;
    // a shuffle draws from the shared random source, which lives on this thread
    if (type == WvnLocalFileSortType_e::Rand || localSongsList.song.size() < 2) {
        setLocalSongSort(type, order);
        if (keep)
            *keep = localSongsList.song;
        co_return true;
    }
    // the worker finds the order and copies the songs into it, side by side; putting each
    // in its place here would hold this thread for every song
    QList<SongEntity_c> before = localSongsList.song;
    auto sorting = QtConcurrent::run([list = before, type, order]() mutable {
        QList<SongEntity_c> sorted = WvnSongSort::inOrder(list, WvnSongSort::sortedOrder(list, type, order));
        list = {}; // let go before the answer, so the list is the store's alone again
        return sorted;
    });
    QList<SongEntity_c> sorted = co_await sorting;
    if (!alive)
        co_return false;
    // any change to the list meanwhile detached it from the copy that was sorted
    if (localSongsList.song.constData() != before.constData() || localFileConfig->type != type
        || localFileConfig->order != order) {
        const bool same = localSongsList.song.constData() == before.constData();
        setLocalSongSort(localFileConfig->type, localFileConfig->order);
        co_return same;
    }
    before = {};
    // the songs as they were are let go on a worker
    QThreadPool::globalInstance()->start(
        [unsorted = std::exchange(localSongsList.song, std::move(sorted))]() mutable { unsorted = {}; });
    saveLocalSongsConfig();
    update();
    if (keep)
        *keep = localSongsList.song;
    co_return true;
}

std::optional<SongAudioSrc_c> LocalLibrary::audioOfCover(const QString &key) const
{
    for (const SongEntity_c &s : localSongsList.song)
        if (s.icon.src == key && s.icon.info->type == MySrcType_e::LocalCacheId && !s.audio.isEmpty())
            return s.audio.first();
    return std::nullopt;
}

void LocalLibrary::saveLocalSongsConfig()
{
    detach(localFileConfig.save(), "PlaylistStore.saveLocalSongsConfig");
}

QCoro::Task<std::shared_ptr<LocalLibrary::Rows>> LocalLibrary::makeRows(QList<SongEntity_c> songs,
                                                                         std::shared_ptr<const Rows> earlier, bool bySid)
{
    auto made = std::make_shared<Rows>();
    made->songs = std::move(songs);
    const qsizetype count = made->songs.size();
    made->rows.resize(count);
    QList<std::pair<qsizetype, qsizetype>> blocks;
    for (qsizetype i = 0; i < count; i += kRowBlock)
        blocks.push_back({i, qMin(count, i + kRowBlock)});
    // each block is written into its own slots, so no row is copied on this thread; this
    // frame holds the songs and rows until the workers are done
    QFuture<void> built = QtConcurrent::map(
        std::move(blocks), [in = made->songs.constData(), out = made->rows.data(),
                            earlier = earlier.get()](const std::pair<qsizetype, qsizetype> &block) {
            for (qsizetype i = block.first; i < block.second; ++i) {
                if (earlier) {
                    const auto at = earlier->bySid.constFind(in[i].sid);
                    if (at != earlier->bySid.cend() && earlier->songs.at(*at) == in[i]) {
                        out[i] = earlier->rows.at(*at);
                        continue;
                    }
                }
                out[i] = LocalSongEntityDB::ofListSong(in[i]).toRaw();
            }
        });
    co_await built;
    if (bySid) {
        QFuture<void> indexed = QtConcurrent::run([made] {
            made->bySid.reserve(made->songs.size());
            for (qsizetype i = 0; i < made->songs.size(); ++i)
                made->bySid.insert(made->songs.at(i).sid, i);
        });
        co_await indexed;
    }
    co_return made;
}

void LocalLibrary::stageScannedRows()
{
    if (!m_stage)
        return;
    const DbCollectionCore songRows(LocalSongEntityDB::collectionId);
    while (m_stage->queued < m_scannedRows.size() && m_scannedRows[m_stage->queued].isFinished()) {
        const QFuture<std::shared_ptr<Rows>> &part = m_scannedRows[m_stage->queued++];
        // a part that ended without its rows leaves them to the end of the scan
        if (part.resultCount() > 0)
            m_stage->pieces.push_back(songRows.stage(part.result()->rows));
    }
}

QCoro::Task<std::shared_ptr<LocalLibrary::ScannedWrite>> LocalLibrary::scannedWrite(
    QList<SongEntity_c> songs, std::vector<QFuture<std::shared_ptr<Rows>>> scanned, std::shared_ptr<ScanStage> stage)
{
    std::vector<std::shared_ptr<Rows>> parts(scanned.size());
    for (size_t p = 0; p < scanned.size(); ++p) {
        QFuture<void> done(scanned[p]);
        co_await done;
        if (scanned[p].resultCount() > 0)
            parts[p] = scanned[p].result();
    }
    scanned.clear();
    bool staged = false;
    if (stage) {
        const DbCollectionCore songRows(LocalSongEntityDB::collectionId);
        for (size_t p = stage->queued; p < parts.size(); ++p)
            if (parts[p])
                stage->pieces.push_back(songRows.stage(parts[p]->rows));
        // the pieces complete in order, each in a transaction that may fail alone
        const std::optional<bool> begun = co_await stage->begun;
        staged = begun.has_value();
        for (DbOp<bool> &piece : stage->pieces) {
            const std::optional<bool> written = co_await piece;
            staged = staged && written.has_value();
        }
        stage.reset();
        if (!staged)
            songRows.stageDrop(); // the stored rows get their indexes back; a failure is logged
    }

    auto made = std::make_shared<ScannedWrite>();
    made->songs = std::move(songs);
    made->staged = staged;
    const qsizetype count = made->songs.size();
    // the scanned songs and rows where they lie in the parts, in the order they were taken
    // in; the list holds them in that order until it is sorted, so each is looked for at
    // its own position first and by sid only when the list was changed meanwhile
    struct Scanned {
        std::vector<const SongEntity_c *> songs;
        std::vector<const DbRawRow *> rows;
        std::vector<char> taken; // a staged row that serves a song of the list
        QHash<qint64, qsizetype> bySid;
    };
    auto known = std::make_shared<Scanned>();
    for (const auto &part : parts)
        for (qsizetype i = 0; part && i < part->songs.size() && i < part->rows.size(); ++i) {
            known->songs.push_back(&part->songs.at(i));
            known->rows.push_back(&part->rows.at(i));
        }
    const qsizetype knownCount = qsizetype(known->songs.size());
    known->taken.assign(known->songs.size(), 0);
    const SongEntity_c *in = made->songs.constData();
    bool inPlace = true;
    for (qsizetype i = 0; inPlace && i < count && i < knownCount; ++i)
        inPlace = in[i].sid == known->songs[size_t(i)]->sid;
    if (!inPlace) {
        auto indexing = QtConcurrent::run([known] {
            known->bySid.reserve(qsizetype(known->songs.size()));
            for (size_t k = 0; k < known->songs.size(); ++k)
                known->bySid.insert(known->songs[k]->sid, qsizetype(k));
        });
        co_await indexing;
    }
    QList<DbRawRow> rows(count);
    // where staged: the songs whose rows are to be put
    std::vector<char> put(staged ? size_t(count) : 0, 0);
    QList<std::pair<qsizetype, qsizetype>> blocks;
    for (qsizetype i = 0; i < count; i += kRowBlock)
        blocks.push_back({i, qMin(count, i + kRowBlock)});
    // each block writes into its own slots; this frame holds the songs, the parts and the
    // rows until the workers are done
    QFuture<void> built = QtConcurrent::map(std::move(blocks),
        [in, out = rows.data(), marks = put.data(), st = known.get(), knownCount, inPlace, staged](
            const std::pair<qsizetype, qsizetype> &block) {
            for (qsizetype i = block.first; i < block.second; ++i) {
                const qsizetype k = inPlace ? (i < knownCount ? i : -1) : st->bySid.value(in[i].sid, -1);
                if (k >= 0 && *st->songs[size_t(k)] == in[i]) {
                    st->taken[size_t(k)] = 1;
                    if (!staged)
                        out[i] = *st->rows[size_t(k)];
                    continue;
                }
                out[i] = LocalSongEntityDB::ofListSong(in[i]).toRaw();
                if (staged)
                    marks[i] = 1;
            }
        });
    co_await built;
    if (staged) {
        for (qsizetype i = 0; i < count; ++i)
            if (put[size_t(i)])
                made->rows.push_back(std::move(rows[i]));
        // a staged song the list no longer holds as it was: its row goes, or is put anew
        for (qsizetype k = 0; k < knownCount; ++k)
            if (!known->taken[size_t(k)])
                made->removed.push_back(known->songs[size_t(k)]->sid);
    } else {
        made->rows = std::move(rows);
    }
    // the scan's copies of the songs go on a worker
    QThreadPool::globalInstance()->start([parts = std::move(parts), known = std::move(known)]() mutable {
        known.reset();
        parts.clear();
    });
    co_return made;
}

QCoro::Task<bool> LocalLibrary::saveLocalSonglist()
{
    // the rows are made on the workers from the list as it is now
    auto making = makeRows(localSongsList.song, nullptr, false);
    const std::shared_ptr<Rows> rows = co_await making;
    // one transaction: a crash keeps the old list whole
    auto writing = DbCollectionCore(LocalSongEntityDB::collectionId).replaceAll(std::move(rows->rows));
    const auto ids = co_await writing;
    co_return ids.has_value();
}

// ---------------------------------------------------------------- digests

QCoro::Task<> LocalLibrary::calcMissingDigests(SongHashCalcType_e hashType, Progress onSuccess, MyObj_c<bool> *changed)
{
    if (hashType == SongHashCalcType_e::None)
        co_return;
    const AliveToken::Watch alive = m_alive.watch();
    QStringList paths;
    QList<SongAudioSrc_c> sources;
    QList<SongEntity_c> songs;
    for (const SongEntity_c &s : std::as_const(localSongsList.song)) {
        if (s.audio.isEmpty())
            continue;
        const SongAudioSrc_c &a = s.audio.first();
        if ((a.info->hash_md5 && !a.info->hash_md5->isEmpty()) || a.src.isEmpty())
            continue;
        paths << a.src;
        sources << a;
        songs << s;
    }
    if (paths.isEmpty())
        co_return;
    auto hashing = calcSongsHash(paths, sources, songs, hashType, onSuccess);
    const HashResult result = co_await hashing;
    if (!alive)
        co_return;
    QHash<qint64, Digest> bySid;
    for (qsizetype i = 0; i < songs.size(); ++i)
        if (result.byPosition[i])
            bySid.insert(songs[i].sid, *result.byPosition[i]);
    if (bySid.isEmpty())
        co_return;
    for (SongEntity_c &s : localSongsList.song) {
        const auto d = bySid.constFind(s.sid);
        if (d == bySid.cend() || s.audio.isEmpty())
            continue;
        SongAudioSrcInfo_c &info = *s.audio.first().info;
        if (d->size >= 0)
            info.size = d->size;
        info.hash_md5 = d->md5;
        info.hash_sha1 = d->sha1;
    }
    // digests copied from rows are kept too, so the list is written whenever one arrived
    changed->value = true;
}

QCoro::Task<LocalLibrary::HashResult> LocalLibrary::calcSongsHash(QStringList paths, QList<SongAudioSrc_c> sources,
                                                                  QList<SongEntity_c> songs, SongHashCalcType_e type,
                                                                  Progress onSuccess)
{
    HashResult result;
    result.byPosition.resize(paths.size());
    if (paths.isEmpty() || type == SongHashCalcType_e::None)
        co_return result;
    const AliveToken::Watch alive = m_alive.watch();
    auto finding = SongHashEntityDB::findByPath(paths); // normalises the paths in place
    const auto found = co_await finding;
    if (!alive)
        co_return result;
    QList<std::optional<SongHashEntityDB>> rows = found.value_or(QList<std::optional<SongHashEntityDB>>());
    rows.resize(paths.size());

    const int total = int(paths.size());
    QList<SongHashEntityDB> newRows;
    auto flushRows = [&newRows]() -> QCoro::Task<> {
        if (newRows.isEmpty())
            co_return;
        auto writing = WvnDataBase::songHash().sets(std::exchange(newRows, {}));
        co_await writing;
    };

    // a window of files digested at once, taken up in order
    const int window = qMax(2, QThread::idealThreadCount());
    std::deque<std::pair<qsizetype, QFuture<DigestJob>>> running;
    qsizetype next = 0;
    auto startMore = [&] {
        while (qsizetype(running.size()) < window && next < paths.size()) {
            const qsizetype i = next++;
            const QString &path = paths[i];
            if (path.isEmpty())
                continue;
            const auto &row = rows[i];
            if (row && row->size < 1) {
                // a row without a size is trusted without reading the file
                result.byPosition[i] = Digest{-1, row->hash1, row->hash2};
                continue;
            }
            const std::optional<qint64> rowSize = row ? std::optional<qint64>(row->size) : std::nullopt;
            running.emplace_back(i, QtConcurrent::run(&digestFile, path, rowSize));
        }
    };
    startMore();
    while (!running.empty()) {
        auto [i, future] = std::move(running.front());
        running.pop_front();
        const DigestJob job = co_await future;
        if (!alive)
            co_return result;
        startMore();
        switch (job.outcome) {
        case DigestJob::Outcome::Missing:
        case DigestJob::Outcome::TooLarge: break;
        case DigestJob::Outcome::Failed:
            log().severe(MyLogItem(QStringLiteral("PlaylistStore.calcSongsHash 计算文件hash出错"), {paths[i], job.error}));
            break;
        case DigestJob::Outcome::CopyRow:
            result.byPosition[i] = Digest{-1, rows[i]->hash1, rows[i]->hash2};
            break;
        case DigestJob::Outcome::Digested: {
            result.byPosition[i] = job.digest;
            const SongAudioSrc_c &source = sources.value(i);
            const qint64 duration = source.info->duration;
            const QString icon = i < songs.size() ? songs[i].icon.toString() : QString();
            newRows << SongHashEntityDB::fromCreate(duration, job.digest.md5, job.digest.sha1, icon, paths[i],
                                                    job.digest.size);
            if (newRows.size() >= kDigestRowBatch) {
                auto flushing = flushRows();
                co_await flushing;
                if (!alive)
                    co_return result;
            }
            if (onSuccess)
                onSuccess(int(i), total);
            ++result.count;
            break;
        }
        }
    }
    auto flushing = flushRows();
    co_await flushing;
    co_return result;
}
