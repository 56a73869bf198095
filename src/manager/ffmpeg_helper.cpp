#include "manager/ffmpeg_helper.h"

#include "manager/cache_config.h"
#include "manager/net_manager.h"

#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/log_redact.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoroprocess.h>

#include <coroutine>
#include <deque>

QStringList FFMpegCommand::toCli() const
{
    QStringList out;
    for (const FFMpegInput &input : inputs)
        out += input.args;
    for (const CliArguments &group : args)
        out += group.args;
    return out;
}

FFMpegHelper &FFMpegHelper::to()
{
    static FFMpegHelper instance;
    return instance;
}

void FFMpegHelper::initialize(std::optional<QString> toolsFolder)
{
    m_toolsFolder = toolsFolder.value_or(QString());
}

QString FFMpegHelper::toolPath(const QString &name) const
{
    if (!m_toolsFolder.isEmpty())
        return QDir(m_toolsFolder).filePath(name);
    return QStandardPaths::findExecutable(name);
}

QString FFMpegHelper::ffmpegPath() const
{
    return toolPath(QStringLiteral("ffmpeg"));
}

QString FFMpegHelper::ffprobePath() const
{
    return toolPath(QStringLiteral("ffprobe"));
}

QCoro::Task<bool> FFMpegHelper::isFFMpegPresent() const
{
    const QStringList tools{ffmpegPath(), ffprobePath()};
    auto check = QtConcurrent::run([tools] {
        for (const QString &path : tools) {
            const QFileInfo fi(path);
            // a file is only taken for the tool when it is a non-empty program file
            if (path.isEmpty() || !fi.isFile() || fi.size() == 0 || !fi.isExecutable())
                return false;
        }
        return true;
    });
    co_return co_await check;
}

std::optional<QString> FFMpegHelper::getHeaderStr(const std::optional<MyHeaders> &headers)
{
    if (!headers || headers->isEmpty())
        return std::nullopt;
    QString out;
    for (const auto &[name, value] : headers->list())
        out += name + u':' + value + QStringLiteral("\r\n");
    return out;
}

bool FFMpegHelper::hasCredentials(const std::optional<MyHeaders> &headers)
{
    if (!headers)
        return false;
    for (const auto &entry : headers->list())
        if (MyHeaders::isCredential(entry.first))
            return true;
    return false;
}

bool FFMpegHelper::carriesCredentials(const QString &input, const std::optional<MyHeaders> &headers)
{
    // what a log would hide (user information, a token or password parameter) is a secret
    return hasCredentials(headers) || LogRedact::apply(input) != input;
}

QCoro::Task<std::optional<FFMpegHelper::Source>> FFMpegHelper::prepareSource(QString input,
                                                                             std::optional<MyHeaders> headers)
{
    // headers mean something to http(s) only; a file never needs them
    if (!isNetworkUrl(input))
        co_return Source{input, std::nullopt, nullptr};
    if (!carriesCredentials(input, headers))
        co_return Source{input, headers, nullptr};
    if (!headers)
        headers.emplace();
    auto making = QtConcurrent::run([base = MyCacheConfig_c().getCacheBasePath()]() -> QTemporaryDir * {
        QDir().mkpath(base);
        auto *dir = new QTemporaryDir(QDir(base).filePath(QStringLiteral("tool-input-XXXXXX"))); // made 0700
        if (dir->isValid())
            return dir;
        delete dir;
        return nullptr;
    });
    QTemporaryDir *made = co_await making;
    if (!made)
        co_return std::nullopt;
    // the folder (and the copy in it) is removed on a worker: the copy may be a whole song
    std::shared_ptr<void> copy(made, [](void *p) {
        QThreadPool::globalInstance()->start([dir = static_cast<QTemporaryDir *>(p)] { delete dir; });
    });
    const QString path = made->filePath(QStringLiteral("input"));
    auto fetching = WvnNetManager_c::to().download(input, path, {}, MyNetArgs().header(*headers).doErrTip(false));
    const MyNetResp resp = co_await fetching;
    if (!resp || resp->statusCode < 200 || resp->statusCode >= 300)
        co_return std::nullopt;
    auto sealing = QtConcurrent::run([path] {
        return QFile::exists(path) && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
    if (!co_await sealing)
        co_return std::nullopt;
    co_return Source{toolInput(path), std::nullopt, std::move(copy)};
}

QStringList FFMpegHelper::probeArguments(const QString &input, const std::optional<MyHeaders> &headers)
{
    QStringList args{QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-print_format"),
                     QStringLiteral("json"), QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
                     QStringLiteral("-show_chapters")};
    if (const auto text = getHeaderStr(headers))
        args << QStringLiteral("-headers") << *text;
    args << QStringLiteral("-i") << input;
    return args;
}

bool FFMpegHelper::isNetworkUrl(const QString &text)
{
    return text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

QString FFMpegHelper::toolInput(const QString &pathOrUrl)
{
    if (isNetworkUrl(pathOrUrl))
        return pathOrUrl;
    return QStringLiteral("file:") + QFileInfo(pathOrUrl).absoluteFilePath();
}

namespace {

// At most one tool per core runs at a time, whoever starts them (a scan may start
// thousands of cover extractions); the others wait their turn in order.
class ToolSlots {
public:
    struct Acquire {
        ToolSlots &owner;
        bool await_ready() const noexcept
        {
            if (owner.m_free <= 0)
                return false;
            --owner.m_free;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h) { owner.m_waiting.push_back(h); }
        void await_resume() const noexcept {}
    };
    // Gives the slot back when it goes.
    struct Held {
        ToolSlots &owner;
        Held(ToolSlots &s) : owner(s) {}
        Held(const Held &) = delete;
        ~Held() { owner.release(); }
    };

    Acquire acquire() { return Acquire{*this}; }

    static ToolSlots &instance()
    {
        static ToolSlots s;
        return s;
    }

private:
    void release()
    {
        if (m_waiting.empty()) {
            ++m_free;
            return;
        }
        // the slot passes straight to the next waiter, resumed from the event loop
        const std::coroutine_handle<> next = m_waiting.front();
        m_waiting.pop_front();
        QTimer::singleShot(0, [next] { next.resume(); });
    }

    int m_free = qMax(2, QThread::idealThreadCount());
    std::deque<std::coroutine_handle<>> m_waiting;
};

// Starts a tool and waits for its end without blocking the thread; the tool is
// killed when it runs past the limit. Arguments never go into a log: header texts
// among them carry credentials.
QCoro::Task<FFMpegRun> runTool(QProcess &process, QString program, QStringList args)
{
    FFMpegRun run;
    if (program.isEmpty()) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("FFmpeg 工具无法启动"), {QStringLiteral("not found on PATH")}));
        co_return run;
    }
    // a start that fails is only seen when the wait for its start runs out (30 s)
    if (!QFileInfo(program).isExecutable() || !QFileInfo(program).isFile()) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("FFmpeg 工具无法启动"), {program, QStringLiteral("not an executable file")}));
        co_return run;
    }
    auto acquiring = ToolSlots::instance().acquire();
    co_await acquiring;
    ToolSlots::Held held(ToolSlots::instance());
    process.setProgram(program);
    process.setArguments(args);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    auto starting = qCoro(process).start(QIODevice::ReadOnly);
    if (!co_await starting) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("FFmpeg 工具无法启动"), {program, process.errorString()}));
        co_return run;
    }
    run.started = true;
    auto finishing = qCoro(process).waitForFinished(FFMpegHelper::runLimit);
    if (!co_await finishing) {
        process.kill();
        auto killed = qCoro(process).waitForFinished(std::chrono::seconds(5));
        co_await killed;
        MyLogger::global().warning(MyLogItem(QStringLiteral("FFmpeg 工具运行超时"), {program}));
        co_return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    co_return run;
}

} // namespace

QCoro::Task<FFMpegRun> FFMpegHelper::runSync(FFMpegCommand command)
{
    QProcess process;
    // nothing is read: the output goes nowhere, so the tool never blocks on a full pipe
    process.setStandardOutputFile(QProcess::nullDevice());
    auto running = runTool(process, ffmpegPath(), command.toCli());
    co_return co_await running;
}

QCoro::Task<std::optional<Json>> FFMpegHelper::runProbe(QString input, std::optional<MyHeaders> headers)
{
    auto preparing = prepareSource(input, headers);
    const std::optional<Source> source = co_await preparing;
    if (!source)
        co_return std::nullopt;
    QProcess process;
    auto running = runTool(process, ffprobePath(), probeArguments(source->input, source->headers));
    const FFMpegRun run = co_await running;
    if (!run.ok())
        co_return std::nullopt;
    const QByteArray out = process.readAllStandardOutput();
    if (out.isEmpty())
        co_return std::nullopt;
    auto json = JsonHelper::tryParse(out);
    if (!json || !json->is_object())
        co_return std::nullopt;
    co_return std::move(*json);
}
