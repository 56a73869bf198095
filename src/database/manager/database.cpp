/*
 * Holds the one open database worker and takes it from opening to closing. An open runs as a job
 * on a new worker, which first moves an older file if needed, then sets the journal mode and
 * creates the tables. initDataBase awaits that job, whether openAhead started it or not, and only
 * then publishes the worker. Until that point database() gives null, and clearing or measuring
 * logs the fact and fails. The path actually opened is shared state, since the file may have
 * stayed in its old place.
 */
#include "database/manager/database.h"

#include "database/manager/settings_rows_port.h"
#include "database/sql/singletion.h"

#include "platform/folders.h"
#include "quillon/util/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

// Null until an open has succeeded, and again after a close, so a non-null worker means that the
// tables exist.
std::unique_ptr<DbWorker> g_worker;
// True only while initDataBase is suspended on the open job; it turns away a second call made in
// that time.
bool g_opening = false;

// Managers hold no state; one object per collection serves every caller.
template<class M> M &instance()
{
    static M m;
    return m;
}

void closeAtExit()
{
    g_worker.reset();
}

// The file the open database lives in: the data folder's, or an earlier version's that
// could not be moved.
QString &openPath()
{
    // Empty means the data folder's file. It is filled only when the old file had to be opened in
    // place.
    static QString p;
    return p;
}

// An earlier version kept the database under the documents folder: it moves to the data
// folder once, its log and index files with it. Copied whole before the old files go, so
// a failure leaves the old database as it was (false: it is opened where it is).
bool moveLegacyDatabase(const QString &from, const QString &to, QString *done)
{
    // An existing target wins and an absent source leaves nothing to move. Both count as success
    // with `done` untouched, so the caller opens `to`.
    if (QFileInfo::exists(to) || !QFileInfo::exists(from))
        return true;
    // The main file's presence at the target is what marks the move as made, hence its place at
    // the end, after the log that may hold commits not yet in it.
    const QStringList suffixes{QStringLiteral("-wal"), QStringLiteral("-shm"), QString()}; // the main file last
    QStringList placed;
    // Takes back the files already placed, so that a failed move leaves no stray log beside a
    // database created there later.
    const auto undo = [&placed, &to] {
        for (const QString &s : std::as_const(placed))
            QFile::remove(to + s);
    };
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return false;
    for (const QString &s : suffixes) {
        if (!QFileInfo::exists(from + s))
            continue;
        const QString part = to + s + QStringLiteral(".part");
        // QFile::copy does not overwrite, so a leftover partial file would make the copy fail.
        QFile::remove(part);
        // The copy goes to a side name first, so a half-written file never carries the final name.
        if (!QFile::copy(from + s, part) || !QFile::rename(part, to + s)) {
            QFile::remove(part);
            undo();
            return false;
        }
        placed << s;
    }
    for (const QString &s : suffixes)
        QFile::remove(from + s);
    *done = from;
    return true;
}

} // namespace

DbWorker *openDbWorker()
{
    return g_worker.get();
}

void logDbNotOpen(const QString &what)
{
    dbLogger().severe(MyLogItem(QStringLiteral("database not open"), {what}));
}

DbWorker *WvnDataBase::database()
{
    return g_worker.get();
}

QString WvnDataBase::folder()
{
    return Folders::data() + QStringLiteral("/database/sqlite/");
}

QString WvnDataBase::file()
{
    return openPath().isEmpty() ? folder() + QStringLiteral("wavenest.db") : openPath();
}

QString WvnDataBase::legacyFile()
{
    return Folders::documents() + QStringLiteral("/database/sqlite/wavenest.db");
}

namespace {

// An open under way on its worker, taken up by initDataBase.
struct Opening {
    std::unique_ptr<DbWorker> worker;
    QString path;
    // Shared with the job, which writes it on the worker; it is read here only after the job has
    // been awaited.
    std::shared_ptr<QString> openedAt;
    // The old path if files were moved, otherwise empty.
    std::shared_ptr<QString> moved;
    std::optional<DbOp<bool>> op;
};
std::optional<Opening> g_ahead;

Opening startOpening()
{
    Opening o;
    o.worker = std::make_unique<DbWorker>();
    // A path kept from an earlier open would make file() name the old place; cleared, it names the
    // data folder's file, the target of the move.
    openPath().clear();
    o.path = WvnDataBase::file();
    const QString legacy = WvnDataBase::legacyFile();
    o.openedAt = std::make_shared<QString>(o.path);
    o.moved = std::make_shared<QString>();
    o.op = o.worker->run<bool>(DbWorker::Kind::Plain, QStringLiteral("open ") + o.path,
        [path = o.path, legacy, openedAt = o.openedAt, moved = o.moved](DbSession &s) {
            // The move has to come before the open, while this worker has no connection to either
            // file.
            if (!moveLegacyDatabase(legacy, path, moved.get()))
                *openedAt = legacy; // kept where it was, whole
            s.open(*openedAt);
            {
                DbStatement mode = s.prepare("PRAGMA journal_mode=WAL");
                if (!mode.step() || mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
                    throw DbError("the journal cannot be switched to WAL");
            }
            // in WAL mode a commit survives a crash of the process; only a power loss may drop the last ones
            s.exec("PRAGMA synchronous=NORMAL");
            // Takes the write lock at the start and makes the table creation all or nothing: a
            // throw rolls it back and fails the open.
            s.exec("BEGIN IMMEDIATE");
            try {
                DbRows::createAll(s);
                s.exec("COMMIT");
            } catch (...) {
                s.exec("ROLLBACK");
                throw;
            }
            return true;
        });
    return o;
}

} // namespace

void WvnDataBase::openAhead()
{
    // Does nothing when a database is open, being opened or already started ahead, so at most one
    // open is pending.
    if (g_worker || g_opening || g_ahead)
        return;
    g_ahead = startOpening();
}

QCoro::Task<bool> WvnDataBase::initDataBase(QString *error)
{
    if (g_worker || g_opening) {
        if (error)
            *error = QStringLiteral("the database is open already");
        co_return false;
    }
    // Set before the first suspension, otherwise two callers could both start an open.
    g_opening = true;
    // The exchange empties g_ahead, so an open started ahead is taken up once and a retry after a
    // failure starts afresh.
    Opening o = g_ahead ? std::move(*std::exchange(g_ahead, std::nullopt)) : startOpening();
    auto worker = std::move(o.worker);
    const QString path = o.path;
    const auto openedAt = o.openedAt;
    const auto moved = o.moved;
    auto op = std::move(*o.op);
    const auto opened = co_await op;
    g_opening = false;
    // The worker is still a local here and goes with this coroutine, leaving g_worker null so that
    // a later call may try again.
    if (!opened) {
        if (error)
            *error = QStringLiteral("the database cannot be opened: ") + *openedAt;
        co_return false;
    }
    g_worker = std::move(worker);
    if (*openedAt != path) {
        // From here file() names the old place, which sizeInBytes relies on to measure the right
        // file.
        openPath() = *openedAt;
        dbLogger().warning(MyLogItem(QStringLiteral("database not moved"),
                                     {QStringLiteral("it stays at ") + *openedAt, QStringLiteral("to: ") + path}));
    } else if (!moved->isEmpty()) {
        dbLogger().info(MyLogItem(QStringLiteral("database moved"), {QStringLiteral("from: ") + *moved, QStringLiteral("to: ") + path}));
    }
    // the kit reads its settings rows (service addresses, …) through this port
    ISettingsRowsPort::install(&DbSettingsRowsPort::instance());
    // A close followed by another open must not register the exit routine twice.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        qAddPostRoutine(closeAtExit);
    }
    co_return true;
}

QCoro::Task<bool> WvnDataBase::clearDataBase()
{
    DbWorker *w = database();
    if (!w) {
        logDbNotOpen(QStringLiteral("clearDataBase"));
        co_return false;
    }
    auto op = w->run<bool>(DbWorker::Kind::Write, QStringLiteral("clearDataBase"), [](DbSession &s) {
        for (const auto &c : dbCollections())
            DbRows::clear(s, c);
        return true;
    });
    // deleted rows only free pages inside the file: the size the cache page shows
    // drops once the file is rebuilt and the write-ahead log emptied
    auto compact = w->run<bool>(DbWorker::Kind::Plain, QStringLiteral("compact"), [](DbSession &s) {
        s.exec("VACUUM");
        s.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        return true;
    });
    const auto done = co_await op;
    // The outcome of compacting is not reported: the answer tells only whether the rows were
    // deleted.
    co_await compact;
    co_return done.has_value();
}

QCoro::Task<bool> WvnDataBase::setSingle(std::optional<QString> value, qint64 key, std::optional<QString> removeData)
{
    // No value, or one equal to removeData, deletes the row of the key. With removeData "a",
    // storing "b" writes the row and storing "a" removes it.
    if (value && (!removeData || *value != *removeData)) {
        auto put = singletion().sets({SingletionEntityDB::fromCreate(*value, key)});
        const auto done = co_await put;
        co_return done.has_value();
    }
    QList<qint64> ids {key};
    auto removed = singletion().removes(std::move(ids));
    const auto done = co_await removed;
    co_return done.has_value();
}

QCoro::Task<std::optional<qint64>> WvnDataBase::sizeInBytes()
{
    DbWorker *w = database();
    if (!w) {
        logDbNotOpen(QStringLiteral("sizeInBytes"));
        co_return std::nullopt;
    }
    const QString path = file();
    // QFileInfo gives 0 for a file that does not exist, so a missing log adds nothing: 8192 bytes
    // with a log of 4096 give 12288, and without one 8192.
    auto op = w->run<qint64>(DbWorker::Kind::Plain, QStringLiteral("size"),
        [path](DbSession &) { return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size(); });
    co_return co_await op;
}

void WvnDataBase::closeForTests()
{
    if (g_worker)
        g_worker->close();
    g_worker.reset();
    // Removes the port only if it is the one installed here; another implementation stays in
    // place.
    if (ISettingsRowsPort::get() == &DbSettingsRowsPort::instance())
        ISettingsRowsPort::install(nullptr);
}

// This accessor and those below need no open database to be called, and their references stay
// valid across a close and a new open, since the objects are static.
PlaylistCollectionManager &WvnDataBase::playlist()
{
    return instance<PlaylistCollectionManager>();
}

WebdavDBManager &WvnDataBase::webdav()
{
    return instance<WebdavDBManager>();
}

SongDBManager &WvnDataBase::song()
{
    return instance<SongDBManager>();
}

SingletionDBManager &WvnDataBase::singletion()
{
    return instance<SingletionDBManager>();
}

LocalSongCollectionManager &WvnDataBase::localSong()
{
    return instance<LocalSongCollectionManager>();
}

HistorySongCollectionManager &WvnDataBase::historySong()
{
    return instance<HistorySongCollectionManager>();
}

FileCacheCollectionManager &WvnDataBase::fileCache()
{
    return instance<FileCacheCollectionManager>();
}

LyricCollectionManager &WvnDataBase::lyric()
{
    return instance<LyricCollectionManager>();
}

LyricSrcCollectionManager &WvnDataBase::lyricSrc()
{
    return instance<LyricSrcCollectionManager>();
}

LocalLyricCollectionManager &WvnDataBase::localLyric()
{
    return instance<LocalLyricCollectionManager>();
}

PluginCollectionManager &WvnDataBase::plugins()
{
    return instance<PluginCollectionManager>();
}

SongHashCollectionManager &WvnDataBase::songHash()
{
    return instance<SongHashCollectionManager>();
}

AudioWaveCollectionManager &WvnDataBase::audioWave()
{
    return instance<AudioWaveCollectionManager>();
}

LyricCacheCollectionManager &WvnDataBase::lyricCache()
{
    return instance<LyricCacheCollectionManager>();
}
