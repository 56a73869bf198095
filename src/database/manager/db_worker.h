#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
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
#include <variant>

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

    // A note for the log, written on the UI thread when the job completes.
    void note(const QString &text) { m_notes << text; }
    QStringList takeNotes();

private:
    sqlite3 *m_db = nullptr;
    std::map<QByteArray, sqlite3_stmt *> m_cache;
    QStringList m_notes;
};

// What a database operation completes with, on the UI thread; nullopt when it failed.
template<class T> class DbOp {
public:
    struct State {
        std::optional<T> value; // set on the worker before completion is posted
        bool done = false; // UI thread only
        std::coroutine_handle<> waiter;
    };
    explicit DbOp(std::shared_ptr<State> s)
        : m_s(std::move(s))
    {
    }
    bool await_ready() const noexcept { return m_s->done; }
    void await_suspend(std::coroutine_handle<> h) { m_s->waiter = h; }
    std::optional<T> await_resume() { return std::move(m_s->value); }

private:
    std::shared_ptr<State> m_s;
};

// One SQLite connection owned by one worker thread. Jobs run one at a time in
// the order they were queued, each in its own transaction; each completes on
// the thread that made the worker, so writes started without waiting still
// land in the order they were started. Failures are logged at SEVERE there.
class DbWorker {
public:
    enum class Kind { Read, Write, Plain };

    DbWorker();
    ~DbWorker();
    DbWorker(const DbWorker &) = delete;
    DbWorker &operator=(const DbWorker &) = delete;

    // Queues a job; `what` names it in the log.
    template<class T> DbOp<T> run(Kind kind, QString what, std::function<T(DbSession &)> job)
    {
        auto state = std::make_shared<typename DbOp<T>::State>();
        enqueue(
            kind, std::move(what), [state, job = std::move(job)](DbSession &s) { state->value = job(s); },
            [state] {
                state->done = true;
                if (auto h = std::exchange(state->waiter, {}))
                    h.resume();
            });
        return DbOp<T>(state);
    }

    // Finishes every queued job and closes the connection; with `deliver`, also runs
    // the completions still due (on the worker's owning thread). Later jobs fail.
    void close(bool deliver = true);

private:
    struct Job {
        Kind kind;
        QString what;
        std::function<void(DbSession &)> work;
        std::function<void()> complete;
    };
    void enqueue(Kind kind, QString what, std::function<void(DbSession &)> work, std::function<void()> complete);
    void loop();
    void execute(Job &job);

    std::unique_ptr<QObject> m_context; // lives on the owning thread; completions are posted to it
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    bool m_closed = false;
    DbSession m_session; // worker thread only
    std::thread m_thread;
};
