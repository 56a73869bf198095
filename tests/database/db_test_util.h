#pragma once
// Helpers shared by the database tests: waiting on tasks and operations, holding
// the worker, and a second plain SQLite connection to look at the stored file.

#include "database/manager/database.h"
#include "entity/lyric_entity.h"
#include "entity/song_entity.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "support/wait.h"

#include <QFile>
#include <QStringList>
#include <QTest>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <future>

inline SongEntity_c songNamed(const QString &name, qint64 sid = 1)
{
    return SongEntity_c(sid, name, QStringLiteral("歌手"));
}

inline LyricSrcEntity_c lyricTitled(const QString &title)
{
    return LyricSrcEntity_c(Json::object({{"ti", title}}));
}

// Holds the database's worker on a job of its own until released, so that the
// jobs queued meanwhile are taken up together.
class WorkerHold {
public:
    WorkerHold()
    {
        auto released = m_release.get_future().share();
        m_op.emplace(WvnDataBase::database()->run<bool>(DbWorker::Kind::Plain, QStringLiteral("hold"),
            [released](DbSession &) {
                released.wait();
                return true;
            }));
    }
    ~WorkerHold() { release(); }
    void release()
    {
        if (!m_released) {
            m_released = true;
            m_release.set_value();
        }
    }

private:
    std::promise<void> m_release;
    bool m_released = false;
    std::optional<DbOp<bool>> m_op;
};

// A plain connection to the database file, beside the program's own.
class RawDb {
public:
    explicit RawDb(const QString &file = WvnDataBase::file())
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(file));
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    // The first column of every result row, as text ("" for null).
    QStringList column(const QString &sql) const
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray q = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, q.constData(), -1, &st, nullptr) != SQLITE_OK)
            qFatal("%s: %s", q.constData(), sqlite3_errmsg(m_db));
        QStringList out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            out << (p ? QString::fromUtf8(p) : QString());
        }
        sqlite3_finalize(st);
        return out;
    }
    QString one(const QString &sql) const
    {
        const QStringList c = column(sql);
        return c.isEmpty() ? QString() : c.first();
    }
    void exec(const QString &sql) const
    {
        char *err = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK)
            qFatal("%s: %s", qPrintable(sql), err);
    }

private:
    sqlite3 *m_db = nullptr;
};

// The bytes of the database file and its write-ahead log, as anyone reading them would see.
inline QByteArray storedBytes()
{
    QByteArray all;
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        QFile f(WvnDataBase::file() + suffix);
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

inline QStringList dbTableNames()
{
    return {"PlaylistEntityDB", "WebdavEntityDB", "SongEntityDB", "SingletionDB", "LocalSongEntityDB",
        "HistorySongEntityDB", "FileCacheDB", "LyricEntityDB", "LyricSrcEntityDB", "LocalLyricEntityDB",
        "PluginEntityDB", "SongHashDB", "AudioWaveDB", "LyricCacheDB"};
}
