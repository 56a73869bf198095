#pragma once
// Helpers shared by the database tests: a tiny record with a text codec, waiting
// on tasks, and a second plain SQLite connection to look at the stored file.

#include "database/manager/database.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"

#include <QFile>
#include <QStringList>
#include <QTest>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

struct TestRec {
    QString name;
    qint64 n = 0;
    bool operator==(const TestRec &) const = default;
};

// Text form {"name", "n"}; a text that is not such an object gives no record and one SEVERE.
struct TestRecCodec {
    using Record = TestRec;
    static QString toText(const TestRec &r)
    {
        Json j = Json::object();
        j["name"] = r.name;
        j["n"] = r.n;
        return JsonHelper::dump(j);
    }
    static std::optional<TestRec> fromText(const QString &text)
    {
        const auto j = JsonHelper::tryParse(text);
        if (!j || !j->is_object()) {
            MyLogger::global().severe(MyLogItem(QStringLiteral("json 解析错误"), {text}));
            return std::nullopt;
        }
        return TestRec {JsonHelper::str(*j, "name"), JsonHelper::integer(*j, "n")};
    }
};

template<class T> T wait(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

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
