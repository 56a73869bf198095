#include "database/manager/database.h"

#include "database/manager/settings_rows_port.h"
#include "database/sql/singletion.h"

#include "platform/folders.h"
#include "quillon/util/logger.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <memory>

namespace {

std::unique_ptr<DbWorker> g_worker;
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
    return Folders::documents() + QStringLiteral("/database/sqlite/");
}

QString WvnDataBase::file()
{
    return folder() + QStringLiteral("wavenest.db");
}

QCoro::Task<bool> WvnDataBase::initDataBase(QString *error)
{
    if (g_worker || g_opening) {
        if (error)
            *error = QStringLiteral("the database is open already");
        co_return false;
    }
    g_opening = true;
    auto worker = std::make_unique<DbWorker>();
    const QString path = file();
    auto op = worker->run<bool>(DbWorker::Kind::Plain, QStringLiteral("open ") + path, [path](DbSession &s) {
        s.open(path);
        {
            DbStatement mode = s.prepare("PRAGMA journal_mode=WAL");
            if (!mode.step() || mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
                throw DbError("the journal cannot be switched to WAL");
        }
        // in WAL mode a commit survives a crash of the process; only a power loss may drop the last ones
        s.exec("PRAGMA synchronous=NORMAL");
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
    const auto opened = co_await op;
    g_opening = false;
    if (!opened) {
        if (error)
            *error = QStringLiteral("the database cannot be opened: ") + path;
        co_return false;
    }
    g_worker = std::move(worker);
    // the kit reads its settings rows (service addresses, …) through this port
    ISettingsRowsPort::install(&DbSettingsRowsPort::instance());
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
    co_await compact;
    co_return done.has_value();
}

QCoro::Task<bool> WvnDataBase::setSingle(std::optional<QString> value, qint64 key, std::optional<QString> removeData)
{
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
    auto op = w->run<qint64>(DbWorker::Kind::Plain, QStringLiteral("size"),
        [path](DbSession &) { return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size(); });
    co_return co_await op;
}

void WvnDataBase::closeForTests()
{
    if (g_worker)
        g_worker->close();
    g_worker.reset();
    if (ISettingsRowsPort::get() == &DbSettingsRowsPort::instance())
        ISettingsRowsPort::install(nullptr);
}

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
