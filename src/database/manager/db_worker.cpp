#include "database/manager/db_worker.h"

#include "quillon/util/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <sqlite3.h>

const MyLogger &dbLogger()
{
    static const MyLogger l(QStringLiteral("WvnDataBase"));
    return l;
}

namespace {

QByteArray errorText(sqlite3 *db, int rc)
{
    if (db)
        return QByteArray(sqlite3_errmsg(db)) + " (" + QByteArray::number(rc) + ")";
    return QByteArray(sqlite3_errstr(rc));
}

} // namespace

// --- DbStatement

DbStatement::DbStatement(sqlite3_stmt *stmt, sqlite3 *db)
    : m_stmt(stmt)
    , m_db(db)
{
}

DbStatement::~DbStatement()
{
    reset();
}

void DbStatement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void DbStatement::bind(int index, const DbValue &value)
{
    int rc = SQLITE_OK;
    if (const auto *i = std::get_if<qint64>(&value)) {
        rc = sqlite3_bind_int64(m_stmt, index, *i);
    } else if (const auto *s = std::get_if<QString>(&value)) {
        const QByteArray utf8 = s->toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else {
        rc = sqlite3_bind_null(m_stmt, index);
    }
    if (rc != SQLITE_OK)
        throw DbError(("bind: " + errorText(m_db, rc)).toStdString());
}

bool DbStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QByteArray err = errorText(m_db, rc);
    sqlite3_reset(m_stmt);
    throw DbError(err.toStdString());
}

void DbStatement::run()
{
    while (step()) { }
}

bool DbStatement::isNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

qint64 DbStatement::integer(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

std::optional<qint64> DbStatement::optInteger(int col) const
{
    if (isNull(col))
        return std::nullopt;
    return integer(col);
}

QString DbStatement::text(int col) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
}

std::optional<QString> DbStatement::optText(int col) const
{
    if (isNull(col))
        return std::nullopt;
    return text(col);
}

DbValue DbStatement::value(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_NULL:
        return std::monostate {};
    case SQLITE_INTEGER:
        return integer(col);
    default:
        return text(col);
    }
}

// --- DbSession

DbSession::~DbSession()
{
    close();
}

void DbSession::open(const QString &file)
{
    if (m_db)
        throw DbError("the database is open already");
    const QString dir = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(dir))
        throw DbError(("cannot create the folder " + dir).toStdString());
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QByteArray err = errorText(db, rc);
        sqlite3_close(db);
        throw DbError(err.toStdString());
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
}

void DbSession::close()
{
    for (auto &[sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    m_cache.clear();
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

DbStatement DbSession::prepare(const QByteArray &sql)
{
    if (!m_db)
        throw DbError("the database is not open");
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        sqlite3_stmt *stmt = nullptr;
        const int rc
            = sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK)
            throw DbError(("prepare: " + errorText(m_db, rc) + ": " + sql).toStdString());
        it = m_cache.emplace(sql, stmt).first;
    }
    return DbStatement(it->second, m_db);
}

void DbSession::exec(const QByteArray &sql)
{
    if (!m_db)
        throw DbError("the database is not open");
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const std::string text = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw DbError(text);
    }
}

qint64 DbSession::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

qint64 DbSession::changes() const
{
    return sqlite3_changes64(m_db);
}

QStringList DbSession::takeNotes()
{
    return std::exchange(m_notes, {});
}

// --- DbWorker

DbWorker::DbWorker()
    : m_context(std::make_unique<QObject>())
    , m_thread([this] { loop(); })
{
}

DbWorker::~DbWorker()
{
    close(false);
}

void DbWorker::enqueue(Kind kind, QString what, std::function<void(DbSession &)> work, std::function<void()> complete)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_queue.push_back(Job {kind, std::move(what), std::move(work), std::move(complete)});
            m_cv.notify_one();
            return;
        }
    }
    // after close: fails at once, still completing on the owning thread
    const QString w = what;
    QMetaObject::invokeMethod(
        m_context.get(),
        [w, complete] {
            dbLogger().severe(MyLogItem(QStringLiteral("database closed"), {w}));
            complete();
        },
        Qt::QueuedConnection);
}

void DbWorker::loop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                break;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        execute(job);
    }
    m_session.close();
}

void DbWorker::execute(Job &job)
{
    QString error;
    bool inTransaction = false;
    try {
        if (job.kind == Kind::Write) {
            m_session.exec("BEGIN IMMEDIATE");
            inTransaction = true;
        } else if (job.kind == Kind::Read && m_session.isOpen()) {
            m_session.exec("BEGIN");
            inTransaction = true;
        }
        job.work(m_session);
        if (inTransaction) {
            m_session.exec("COMMIT");
            inTransaction = false;
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    if (inTransaction) {
        try {
            m_session.exec("ROLLBACK");
        } catch (...) {
        }
    }
    const QStringList notes = m_session.takeNotes();
    const Kind kind = job.kind;
    QMetaObject::invokeMethod(
        m_context.get(),
        [what = std::move(job.what), complete = std::move(job.complete), error, notes, kind] {
            for (const QString &n : notes)
                dbLogger().warning(MyLogItem(QStringLiteral("database"), {what, n}));
            if (!error.isEmpty()) {
                const QString prefix = kind == Kind::Read ? QStringLiteral("database read failed")
                    : kind == Kind::Write                 ? QStringLiteral("database write failed")
                                                          : QStringLiteral("database failed");
                dbLogger().severe(MyLogItem(prefix, {what, error}));
            }
            complete();
        },
        Qt::QueuedConnection);
}

void DbWorker::close(bool deliver)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return;
        m_closed = true;
        m_stopping = true;
        m_cv.notify_one();
    }
    if (m_thread.joinable())
        m_thread.join();
    if (deliver && QCoreApplication::instance() && QThread::currentThread() == m_context->thread())
        QCoreApplication::sendPostedEvents(m_context.get(), QEvent::MetaCall);
}
