#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

class MyLogger;

struct sqlite3;
struct sqlite3_stmt;

// The database's logger ("WvnDataBase").
const MyLogger &dbLogger();

// A value of a column: null, a 64-bit integer or a text.
using DbValue = std::variant<std::monostate, qint64, QString>;

// An error inside a database job; the job's transaction is rolled back.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A statement of the worker's cache; reset and unbound when it goes out of scope.
class DbStatement {
public:
    DbStatement(sqlite3_stmt *stmt, sqlite3 *db);
    ~DbStatement();
    DbStatement(const DbStatement &) = delete;
    DbStatement &operator=(const DbStatement &) = delete;

    void bind(int index, const DbValue &value); // 1-based, as SQLite counts
    // Text already in UTF-8, bound in place: the bytes must outlive the statement's next step.
    void bindUtf8InPlace(int index, const QByteArray &utf8);
    // true while a result row is ready; false when done; throws DbError on failure.
    bool step();
    // Runs to the end; throws DbError on failure.
    void run();
    void reset();

    bool isNull(int col) const;
    qint64 integer(int col) const;
    std::optional<qint64> optInteger(int col) const;
    QString text(int col) const;
    std::optional<QString> optText(int col) const;
    DbValue value(int col) const;

private:
    sqlite3_stmt *m_stmt;
    sqlite3 *m_db;
};

// The worker thread's side of the one connection; jobs get it as their argument.
class DbSession {
public:
    ~DbSession();

    bool isOpen() const { return m_db != nullptr; }
    void open(const QString &file); // throws DbError
    void close();

    // A prepared statement, cached by its text.
    DbStatement prepare(const QByteArray &sql);
    // Runs statements that yield no rows.
    void exec(const QByteArray &sql);
    qint64 lastInsertId() const;
    qint64 changes() const;
    // Whether a transaction is open (SQLite ends one by itself after some failures).
    bool inTransaction() const;

    // A note for the log, written on the UI thread when the job completes.
    void note(const QString &text) { m_notes << text; }
    QStringList takeNotes();

    // Whether the log has grown to where its pages are to be copied into the database file.
    bool wantsCheckpoint() const;
    // Copies the log into the database file; false when SQLite could not.
    bool checkpoint();
    // While held, the log grows much further before it is copied: the writes of a
    // replacement made in pieces are copied once, at its end.
    void holdCheckpoints(bool hold) { m_holdCheckpoints = hold; }

    // Work that the job's write leaves for after it is committed and its outcome handed
    // over (freeing what the write let go of), run in a transaction of its own; dropped
    // with the job's write when that does not commit. Its failure is logged only.
    using Deferred = std::function<void(DbSession &)>;
    void afterCommit(Deferred work) { m_deferred.push_back(std::move(work)); }
    size_t deferredCount() const { return m_deferred.size(); }
    void dropDeferredFrom(size_t count) { m_deferred.resize(std::min(count, m_deferred.size())); }
    std::vector<Deferred> takeDeferred() { return std::exchange(m_deferred, {}); }

private:
    static int walGrew(void *session, sqlite3 *db, const char *name, int pages);

    sqlite3 *m_db = nullptr;
    int m_walPages = 0; // in the log since its last checkpoint
    bool m_holdCheckpoints = false;
    std::map<QByteArray, sqlite3_stmt *> m_cache;
    QStringList m_notes;
    std::vector<Deferred> m_deferred;
};

// A job of the worker: work runs on the worker thread, inside the job's
// transaction; complete runs on the worker's owning thread once the outcome is
// known, with ok false when the work failed or its transaction did not commit.
class DbJob {
public:
    virtual ~DbJob() = default;
    virtual void work(DbSession &s) = 0;
    virtual void complete(bool ok) = 0;
};

// What a database operation completes with, on the UI thread; nullopt when it failed.
template<class T> class DbOp {
public:
    struct State {
        std::optional<T> value; // set on the worker; dropped when the transaction does not commit
        bool done = false; // UI thread only
        std::coroutine_handle<> waiter;

        void finish(bool ok)
        {
            if (!ok)
                value.reset();
            done = true;
            if (auto h = std::exchange(waiter, {}))
                h.resume();
        }
    };
    explicit DbOp(std::shared_ptr<State> s)
        : m_s(std::move(s))
    {
    }
    // An operation that has completed already: with a value, or failed.
    static DbOp ready(std::optional<T> value)
    {
        auto s = std::make_shared<State>();
        s->value = std::move(value);
        s->done = true;
        return DbOp(std::move(s));
    }
    bool await_ready() const noexcept { return m_s->done; }
    void await_suspend(std::coroutine_handle<> h) { m_s->waiter = h; }
    std::optional<T> await_resume() { return std::move(m_s->value); }

private:
    std::shared_ptr<State> m_s;
};

// One SQLite connection owned by one worker thread. Jobs run in the order they
// were queued; each completes on the thread that made the worker, so writes
// started without waiting still land in the order they were started. Writes
// already queued together share one transaction (group commit), each inside a
// savepoint of its own so that a failing write rolls back alone; every write
// completes only after the commit that holds it, and a commit that fails fails
// all of them. Failures are logged at SEVERE on the owning thread.
class DbWorker {
public:
    enum class Kind { Read, Write, Plain };

    DbWorker();
    ~DbWorker();
    DbWorker(const DbWorker &) = delete;
    DbWorker &operator=(const DbWorker &) = delete;

    // Queues job (DbSession & -> T); `what` names it in the log.
    template<class T, class F> DbOp<T> run(Kind kind, QString what, F &&job)
    {
        auto j = std::make_shared<Job<T, std::decay_t<F>>>(std::forward<F>(job));
        std::shared_ptr<typename DbOp<T>::State> state(j, &j->state);
        enqueue(kind, std::move(what), std::move(j));
        return DbOp<T>(std::move(state));
    }

    // Finishes every queued job and closes the connection; with `deliver`, also runs
    // the completions still due (on the worker's owning thread). Later jobs fail.
    void close(bool deliver = true);

    // The most writes that share one transaction.
    static constexpr int kMaxGroup = 512;

private:
    template<class T, class F> struct Job final : DbJob {
        explicit Job(F f_)
            : f(std::move(f_))
        {
        }
        void work(DbSession &s) override
        {
            F run = std::move(f); // what the job holds is freed on the worker
            state.value = run(s);
        }
        void complete(bool ok) override { state.finish(ok); }
        F f;
        typename DbOp<T>::State state;
    };
    struct Queued {
        Kind kind;
        QString what;
        std::shared_ptr<DbJob> job;
    };
    struct Outcome {
        QString what;
        std::shared_ptr<DbJob> job;
        Kind kind;
        QString error; // empty when it succeeded and was committed
        QStringList notes;
    };
    void enqueue(Kind kind, QString what, std::shared_ptr<DbJob> job);
    void loop();
    void runOne(Queued &q, std::vector<Outcome> &out);
    void runWrites(std::vector<Queued> &group, std::vector<Outcome> &out);
    void runDeferred();
    void warnOnOwner(QStringList details);
    void deliver(std::vector<Outcome> out);

    std::unique_ptr<QObject> m_context; // lives on the owning thread; completions are posted to it
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Queued> m_queue;
    bool m_stopping = false;
    bool m_closed = false;
    DbSession m_session; // worker thread only
    std::thread m_thread;
};
