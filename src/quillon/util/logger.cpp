#include "quillon/util/logger.h"
#include "quillon/util/log_files.h"

#include "platform/folders.h"
#include "platform/platform_log.h"
#include "quillon/util/clock.h"
#include "quillon/util/json.h"
#include "quillon/util/log_record.h"
#include "quillon/util/log_redact.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

const MyLogLevel MyLogLevel::CONFIG{QStringLiteral("CONFIG"), 700};
const MyLogLevel MyLogLevel::INFO{QStringLiteral("INFO"), 800};
const MyLogLevel MyLogLevel::WARNING{QStringLiteral("WARNING"), 900};
const MyLogLevel MyLogLevel::SEVERE{QStringLiteral("SEVERE"), 1000};

const char *const MyLogger::separator = "\r\n\r\n----TavrinMusic----\r\n\r\n";

// ---------------------------------------------------------------- MyLogItem

Json MyLogItem::toJson() const
{
    Json j = Json::object();
    j["prefix"] = prefix.value_or(QString());
    j["msg"] = msg.value_or(QStringList());
    return j;
}

QString MyLogItem::toString() const
{
    return QStringLiteral("{prefix: %1, msg: [%2]}")
        .arg(prefix.value_or(QStringLiteral("null")), msg.value_or(QStringList()).join(", "));
}

MyLogItem MyLogItem::fromJson(const Json &j)
{
    MyLogItem item;
    item.prefix = JsonHelper::optStr(j, "prefix");
    auto it = j.find("msg");
    if (it != j.end() && !it->is_null()) {
        QStringList list;
        for (const auto &e : *it)
            list.push_back(JsonHelper::toText(e));
        item.msg = list;
    }
    return item;
}

MyLogItem MyLogItem::fromJsonStr(const QString &text)
{
    auto j = JsonHelper::tryParse(text);
    if (j && j->is_object()) {
        try {
            return fromJson(*j);
        } catch (const std::exception &) {
        }
    }
    MyLogItem item;
    item.msg = QStringList{text};
    return item;
}

// ---------------------------------------------------------------- MyLogRecord

QString MyLogRecord::getJsonStr(const MyLogLevel &level, const QString &loggerName, const QString &message,
                                qint64 sequenceNumber, qint64 timeMs)
{
    Json j = Json::object();
    j["levelValue"] = level.value;
    j["levelName"] = level.name;
    j["message"] = message;
    j["loggerName"] = loggerName;
    j["time"] = timeMs;
    j["sequenceNumber"] = sequenceNumber;
    j["content"] = message;
    return JsonHelper::dump(j);
}

MyLogRecord MyLogRecord::fromJson(const Json &j)
{
    MyLogRecord r;
    r.level.name = JsonHelper::str(j, "levelName");
    r.level.value = int(JsonHelper::integer(j, "levelValue", -777));
    r.message = JsonHelper::str(j, "message");
    r.loggerName = JsonHelper::str(j, "loggerName");
    r.time = JsonHelper::integer(j, "time", 0);
    r.sequenceNumber = JsonHelper::integer(j, "sequenceNumber", -1);
    r.content = MyLogItem::fromJsonStr(JsonHelper::str(j, "content"));
    return r;
}

MyLogRecord MyLogRecord::fromJsonStr(const QString &text)
{
    auto j = JsonHelper::tryParse(text);
    if (j && j->is_object()) {
        try {
            return fromJson(*j);
        } catch (const std::exception &) {
        }
    }
    MyLogRecord r;
    r.level = MyLogLevel{QString(), -777};
    r.message = text;
    r.time = 0;
    r.sequenceNumber = -1;
    return r;
}

Json MyLogRecord::toJson() const
{
    Json j = Json::object();
    j["levelValue"] = level.value;
    j["levelName"] = level.name;
    j["message"] = message;
    j["loggerName"] = loggerName;
    j["time"] = time;
    j["sequenceNumber"] = sequenceNumber;
    j["content"] = JsonHelper::dump(content.toJson());
    return j;
}

QString MyLogRecord::toString() const
{
    return JsonHelper::dump(toJson());
}

QList<MyLogRecord> MyLogRecord::readText(const QString &text)
{
    QList<MyLogRecord> out;
    const auto pieces = text.split(QString::fromLatin1(MyLogger::separator));
    for (const auto &piece : pieces) {
        if (piece.trimmed().isEmpty())
            continue;
        out.push_back(fromJsonStr(piece));
    }
    return out;
}

QList<MyLogRecord> MyLogRecord::readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return readText(QString::fromUtf8(f.readAll()));
}

// ---------------------------------------------------------------- writer

namespace {

struct Entry {
    bool toErr = false;
    QByteArray bytes;
    // run with both files closed, in the records' order; bytes then are empty
    std::function<void()> hold;
};

struct Writer {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable drained;
    std::deque<Entry> queue;
    quint64 queued = 0;
    quint64 written = 0;
    bool stopping = false;
    bool running = false;
    std::thread thread;
    QString errPath;
    QString infoPath;

    void start()
    {
        running = true;
        stopping = false;
        thread = std::thread([this] { run(); });
    }

    void run()
    {
        QFile err(errPath);
        QFile info(infoPath);
        err.open(QIODevice::Append | QIODevice::WriteOnly);
        info.open(QIODevice::Append | QIODevice::WriteOnly);
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty() && stopping)
                break;
            auto batch = std::move(queue);
            queue.clear();
            lock.unlock();
            bool e = false, i = false;
            for (Entry &entry : batch) {
                if (entry.hold) {
                    // the files may be replaced: reopen them, never write through an old handle
                    err.close();
                    info.close();
                    entry.hold();
                    err.open(QIODevice::Append | QIODevice::WriteOnly);
                    info.open(QIODevice::Append | QIODevice::WriteOnly);
                    e = i = false;
                    continue;
                }
                (entry.toErr ? err : info).write(entry.bytes);
                (entry.toErr ? e : i) = true;
            }
            if (e)
                err.flush();
            if (i)
                info.flush();
            lock.lock();
            written += batch.size();
            drained.notify_all();
        }
    }

    void push(bool toErr, QByteArray bytes)
    {
        std::lock_guard lock(mutex);
        if (!running)
            return;
        queue.push_back(Entry{toErr, std::move(bytes), {}});
        ++queued;
        wake.notify_one();
    }

    void hold(const std::function<void()> &fn)
    {
        std::promise<void> done;
        bool queuedHere = false;
        {
            std::lock_guard lock(mutex);
            if (running && std::this_thread::get_id() != thread.get_id()) {
                queue.push_back(Entry{false, {}, [&fn, &done] {
                    try {
                        fn();
                        done.set_value();
                    } catch (...) {
                        done.set_exception(std::current_exception());
                    }
                }});
                ++queued;
                wake.notify_one();
                queuedHere = true;
            }
        }
        if (!queuedHere) {
            fn(); // no writer: nothing else writes the files
            return;
        }
        done.get_future().get();
    }

    void flush()
    {
        std::unique_lock lock(mutex);
        if (!running)
            return;
        const quint64 target = queued;
        drained.wait(lock, [&] { return written >= target; });
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex);
            if (!running)
                return;
            stopping = true;
            wake.notify_one();
        }
        thread.join();
        std::deque<Entry> left;
        {
            std::lock_guard lock(mutex);
            running = false;
            left = std::move(queue);
            queue.clear();
            queued = written = 0;
        }
        // a hold that came in as the thread ended still runs: its caller waits for it
        for (Entry &entry : left)
            if (entry.hold)
                entry.hold();
    }

    ~Writer() { stop(); }
};

Writer &writer()
{
    static Writer w;
    return w;
}

struct Listeners {
    std::mutex mutex;
    int next = 1;
    QList<std::pair<int, MyLogger::Listener>> list;
};

Listeners &listeners()
{
    static Listeners l;
    return l;
}

std::atomic<qint64> g_sequence{0};

// Trims a file over the limit to its last bytes; creates it when missing.
bool prepareFile(const QString &path, QString *error)
{
    QFileInfo fi(path);
    if (!fi.exists()) {
        if (!QDir().mkpath(fi.absolutePath())) {
            *error = QStringLiteral("cannot create folder %1").arg(fi.absolutePath());
            return false;
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            *error = f.errorString();
            return false;
        }
        return true;
    }
    const qint64 size = fi.size();
    if (size <= MyLogger::trimAbove)
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(size - MyLogger::trimKeep)) {
        *error = f.errorString();
        return false;
    }
    const QByteArray tail = f.read(MyLogger::trimKeep);
    if (tail.size() != MyLogger::trimKeep) {
        *error = f.errorString();
        return false;
    }
    f.close();
    // the tail goes to a new file that replaces the log only once written whole:
    // a full disk leaves the log as it was, never empty
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(tail) != tail.size() || !out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

QtMessageHandler g_previousHandler = nullptr;

void messageHandler(QtMsgType type, const QMessageLogContext &ctx, const QString &text)
{
    // QtInfoMsg is numerically above QtWarningMsg, so compare kinds explicitly
    const bool viewError = type == QtWarningMsg && ctx.category
                           && (qstrcmp(ctx.category, "qml") == 0 || qstrcmp(ctx.category, "js") == 0);
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("Uncaught error"),
                                            {text, QString::fromUtf8(ctx.file ? ctx.file : "null"),
                                             QString::fromUtf8(ctx.function ? ctx.function : "null")}));
        // the process ends as soon as this returns: the record must be in the file first
        if (type == QtFatalMsg)
            MyLogger::flush();
    } else if (viewError) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("View error"),
                                            {QStringLiteral("qml"), text,
                                             QString::fromUtf8(ctx.file ? ctx.file : "null"),
                                             QStringLiteral("null")}));
    }
    if (g_previousHandler)
        g_previousHandler(type, ctx, text);
}

} // namespace

// ---------------------------------------------------------------- MyLogger

MyLogger::MyLogger(QString name)
    : m_name(std::move(name))
{
}

MyLogger &MyLogger::global()
{
    static MyLogger g(QStringLiteral("Global"));
    return g;
}

namespace {
// The operating-system layer reports its failures here wherever the logger is linked.
void platformSevere(const QString &prefix, const QStringList &messages)
{
    MyLogger::global().severe(MyLogItem(prefix, messages));
}
[[maybe_unused]] const bool g_platformLogInstalled = (PlatformLog::setSevereSink(&platformSevere), true);
} // namespace

void MyLogger::config(const MyLogItem &item) const { log(MyLogLevel::CONFIG, item); }
void MyLogger::info(const MyLogItem &item) const { log(MyLogLevel::INFO, item); }
void MyLogger::warning(const MyLogItem &item) const { log(MyLogLevel::WARNING, item); }
void MyLogger::severe(const MyLogItem &item) const { log(MyLogLevel::SEVERE, item); }

void MyLogger::log(const MyLogLevel &level, const MyLogItem &rawItem) const
{
    MyLogItem item = rawItem;
    if (item.prefix)
        item.prefix = LogRedact::apply(*item.prefix);
    if (item.msg)
        for (auto &m : *item.msg)
            m = LogRedact::apply(m);

    MyLogRecord r;
    r.level = level;
    r.message = JsonHelper::dump(item.toJson());
    r.loggerName = m_name;
    r.time = Clock::get().nowUs() / 1000;
    r.sequenceNumber = g_sequence.fetch_add(1);
    r.content = item;

    QByteArray line = MyLogRecord::getJsonStr(level, m_name, r.message, r.sequenceNumber, r.time).toUtf8();
    line += separator;
    line += '\n';
    writer().push(level.value >= 900, std::move(line));

    QList<std::pair<int, Listener>> copy;
    {
        auto &l = listeners();
        std::lock_guard lock(l.mutex);
        copy = l.list;
    }
    for (const auto &[id, fn] : copy)
        fn(r);
}

QString MyLogger::errLogFile()
{
    return writer().errPath;
}

QString MyLogger::infoLogFile()
{
    return writer().infoPath;
}

QCoro::Task<bool> MyLogger::initDo(QString *error)
{
    auto &w = writer();
    if (w.running) {
        if (error)
            *error = QStringLiteral("logger already started");
        co_return false;
    }
    // the program's data folder, not the user's documents
    const QString base = Folders::data();
    const QString errPath = base + "/log/error.log";
    const QString infoPath = base + "/log/info.log";
    auto prepare = [errPath, infoPath] {
        QString e;
        if (!prepareFile(errPath, &e) || !prepareFile(infoPath, &e))
            return e.isEmpty() ? QStringLiteral("log file error") : e;
        return QString();
    };
    QFuture<QString> preparing = QtConcurrent::run(prepare);
    const QString why = co_await preparing;
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        co_return false;
    }
    w.errPath = errPath;
    w.infoPath = infoPath;
    w.start();
    co_return true;
}

void MyLogger::flush()
{
    writer().flush();
}

void MyLogFiles::hold(const std::function<void()> &fn)
{
    writer().hold(fn);
}

void MyLogger::shutdown()
{
    writer().stop();
}

int MyLogger::addListener(Listener fn)
{
    auto &l = listeners();
    std::lock_guard lock(l.mutex);
    const int id = l.next++;
    l.list.push_back({id, std::move(fn)});
    return id;
}

void MyLogger::removeListener(int id)
{
    auto &l = listeners();
    std::lock_guard lock(l.mutex);
    l.list.removeIf([id](const auto &p) { return p.first == id; });
}

void MyLogger::installHooks()
{
    g_previousHandler = qInstallMessageHandler(messageHandler);
}
