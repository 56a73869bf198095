#include "database/manager/db_worker.h"

#include "quillon/util/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

void DbStatement::bindUtf8InPlace(int index, const QByteArray &utf8)
{
    const int rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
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
    // in place of SQLite's own checkpoint, which runs inside the commit: the worker
    // copies the log after it has handed the writes' results over
    sqlite3_wal_hook(m_db, &DbSession::walGrew, this);
}

int DbSession::walGrew(void *session, sqlite3 *, const char *, int pages)
{
    static_cast<DbSession *>(session)->m_walPages = pages;
    return SQLITE_OK;
}

bool DbSession::wantsCheckpoint() const
{
    constexpr int kPages = 1000; // SQLite's own threshold
    // while a replacement is staged its pieces are copied once, after it ends, unless the
    // log grows past what a large library's rows take
    constexpr int kStagedPages = 32000;
    return m_db && m_walPages >= (m_holdCheckpoints ? kStagedPages : kPages);
}

bool DbSession::checkpoint()
{
    if (!m_db)
        return false;
    const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    m_walPages = 0; // tried once per growth: a failure is not retried on every write
    return rc == SQLITE_OK;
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

bool DbSession::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

QStringList DbSession::takeNotes()
{
    return std::exchange(m_notes, {});
}

// --- DbWorker

namespace {

QString errorOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// made once: every write runs some of them
const QByteArray kBegin = QByteArrayLiteral("BEGIN");
const QByteArray kBeginImmediate = QByteArrayLiteral("BEGIN IMMEDIATE");
const QByteArray kCommit = QByteArrayLiteral("COMMIT");
const QByteArray kSavepoint = QByteArrayLiteral("SAVEPOINT job");
const QByteArray kRelease = QByteArrayLiteral("RELEASE job");
const QByteArray kRollbackTo = QByteArrayLiteral("ROLLBACK TO job");

} // namespace

namespace {

// The worker builds a large read's rows in its own malloc arena and the UI thread
// frees them; glibc gives such an arena's top back to the system at once (128 KiB),
// so every large read faulted its pages in anew (a 10,000-row read took 10× longer).
// Up to 32 MiB of freed memory stays in the process instead.
// Setting the trim threshold also stops glibc from raising the mmap threshold as it
// would on its own: every block over 128 KiB in the whole process (the engine's and
// the decoders' buffers) was then mapped and faulted in anew, and the first position
// of a play took four times as long. The mmap threshold is set to where glibc's own
// raising ends.
void keepFreedHeap()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
    });
#endif
}

} // namespace

DbWorker::DbWorker()
    : m_context(std::make_unique<QObject>())
    , m_thread([this] {
        keepFreedHeap();
        loop();
    })
{
}

DbWorker::~DbWorker()
{
    close(false);
}

void DbWorker::enqueue(Kind kind, QString what, std::shared_ptr<DbJob> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            const bool idle = m_queue.empty();
            m_queue.push_back(Queued {kind, std::move(what), std::move(job)});
            if (idle)
                m_cv.notify_one();
            return;
        }
    }
    // after close: fails at once, still completing on the owning thread
    std::vector<Outcome> out;
    out.push_back(Outcome {std::move(what), std::move(job), kind, QStringLiteral("database closed"), {}});
    deliver(std::move(out));
}

void DbWorker::loop()
{
    std::vector<Queued> group;
    for (;;) {
        group.clear();
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                break;
            // the writes queued one after another from here on share one transaction
            do {
                group.push_back(std::move(m_queue.front()));
                m_queue.pop_front();
            } while (group.front().kind == Kind::Write && !m_queue.empty() && m_queue.front().kind == Kind::Write
                && int(group.size()) < kMaxGroup);
        }
        std::vector<Outcome> out;
        out.reserve(group.size());
        if (group.front().kind == Kind::Write)
            runWrites(group, out);
        else
            runOne(group.front(), out);
        deliver(std::move(out));
        runDeferred();
        if (m_session.wantsCheckpoint() && !m_session.checkpoint())
            warnOnOwner({QStringLiteral("checkpoint failed")});
    }
    m_session.close();
}

void DbWorker::runOne(Queued &q, std::vector<Outcome> &out)
{
    QString error;
    bool inTransaction = false;
    try {
        if (q.kind == Kind::Read && m_session.isOpen()) {
            m_session.prepare(kBegin).run();
            inTransaction = true;
        }
        q.job->work(m_session);
        if (inTransaction) {
            m_session.prepare(kCommit).run();
            inTransaction = false;
        }
    } catch (const std::exception &e) {
        error = errorOf(e);
        m_session.dropDeferredFrom(0);
    }
    if (inTransaction && m_session.inTransaction()) {
        try {
            m_session.exec("ROLLBACK");
        } catch (...) {
        }
    }
    out.push_back(Outcome {std::move(q.what), std::move(q.job), q.kind, error, m_session.takeNotes()});
}

void DbWorker::runWrites(std::vector<Queued> &group, std::vector<Outcome> &out)
{
    // one write alone needs no savepoint: its failure rolls the transaction back
    const bool savepoints = group.size() > 1;
    QString groupError; // fails every write of the group
    try {
        m_session.prepare(kBeginImmediate).run();
    } catch (const std::exception &e) {
        groupError = errorOf(e);
    }
    for (auto &q : group) {
        QString error;
        const size_t deferred = m_session.deferredCount();
        if (groupError.isEmpty()) {
            try {
                if (savepoints)
                    m_session.prepare(kSavepoint).run();
                q.job->work(m_session);
                if (savepoints)
                    m_session.prepare(kRelease).run();
            } catch (const std::exception &e) {
                error = errorOf(e);
                m_session.dropDeferredFrom(deferred);
                try {
                    if (savepoints && m_session.inTransaction()) {
                        m_session.prepare(kRollbackTo).run();
                        m_session.prepare(kRelease).run();
                    }
                } catch (const std::exception &e2) {
                    groupError = QStringLiteral("the rollback of a failed write failed: ") + errorOf(e2);
                }
                // some failures (a full disk, I/O) end the whole transaction
                if (!m_session.inTransaction() && groupError.isEmpty())
                    groupError = QStringLiteral("the transaction was rolled back: ") + error;
            }
        }
        out.push_back(Outcome {std::move(q.what), std::move(q.job), q.kind, error, m_session.takeNotes()});
    }
    const bool anyOk = std::any_of(out.begin(), out.end(), [](const Outcome &o) { return o.error.isEmpty(); });
    if (groupError.isEmpty() && anyOk) {
        try {
            m_session.prepare(kCommit).run();
        } catch (const std::exception &e) {
            groupError = QStringLiteral("commit failed: ") + errorOf(e);
        }
    }
    if (m_session.inTransaction()) {
        try {
            m_session.exec("ROLLBACK");
        } catch (...) {
        }
    }
    if (!groupError.isEmpty()) {
        m_session.dropDeferredFrom(0);
        for (auto &o : out)
            if (o.error.isEmpty())
                o.error = groupError;
    }
}

void DbWorker::runDeferred()
{
    QStringList failures;
    for (DbSession::Deferred &work : m_session.takeDeferred()) {
        try {
            m_session.prepare(kBeginImmediate).run();
            work(m_session);
            m_session.prepare(kCommit).run();
        } catch (const std::exception &e) {
            failures << errorOf(e);
            if (m_session.inTransaction()) {
                try {
                    m_session.exec("ROLLBACK");
                } catch (...) {
                }
            }
        }
    }
    for (const QString &f : std::as_const(failures))
        warnOnOwner({QStringLiteral("deferred write failed"), f});
}

void DbWorker::warnOnOwner(QStringList details)
{
    // logged on the owning thread, as the jobs' notes are: the log's listeners live there
    QMetaObject::invokeMethod(
        m_context.get(),
        [details = std::move(details)] { dbLogger().warning(MyLogItem(QStringLiteral("database"), details)); },
        Qt::QueuedConnection);
}

void DbWorker::deliver(std::vector<Outcome> out)
{
    // one posted call completes the whole group, in order
    QMetaObject::invokeMethod(
        m_context.get(),
        [out = std::move(out)] {
            for (const Outcome &o : out) {
                for (const QString &n : o.notes)
                    dbLogger().warning(MyLogItem(QStringLiteral("database"), {o.what, n}));
                if (!o.error.isEmpty()) {
                    const QString prefix = o.kind == Kind::Read ? QStringLiteral("database read failed")
                        : o.kind == Kind::Write                 ? QStringLiteral("database write failed")
                                                                : QStringLiteral("database failed");
                    dbLogger().severe(MyLogItem(prefix, {o.what, o.error}));
                }
                o.job->complete(o.error.isEmpty());
            }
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
