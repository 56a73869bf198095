/*
 * Checks at start-up that the media tools are installed, tells the user what is missing, and
 * closes its page with an answer. start() waits, then run() awaits the pending work or, without
 * one, the tool check, and lists the missing tools once more to fill the message. With nothing
 * missing, a second delay closes the page; otherwise retry() runs the check again or skip() closes
 * it. File checks and shader copying run on pool threads, and m_closed lets the page go back just
 * once.
 */
#include "app/shell/init_data_page.h"

#include "manager/ffmpeg_helper.h"
#include "quillon/manager/popup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

InitDataPage::Pending &pending()
{
    // One slot for the whole process: work set before a page exists is found when that page runs.
    static InitDataPage::Pending p;
    return p;
}

// A program file the tool check accepts: regular, not empty, executable.
bool isProgram(const QString &path)
{
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.isFile() && fi.size() > 0 && fi.isExecutable();
}

} // namespace

const QString Tessary_c::installHint = QStringLiteral("sudo apt install ffmpeg");

QCoro::Task<QStringList> Tessary_c::missingTools(const FFMpegHelper &helper)
{
    // helper is a reference, so its paths are copied here, before the coroutine first suspends;
    // the pool thread works on the copies alone.
    const QList<std::pair<QString, QString>> tools{{QStringLiteral("ffmpeg"), helper.ffmpegPath()},
                                                   {QStringLiteral("ffprobe"), helper.ffprobePath()}};
    auto checking = QtConcurrent::run([tools] {
        QStringList missing;
        for (const auto &[name, path] : tools)
            if (!isProgram(path))
                missing << name;
        return missing;
    });
    co_return co_await std::move(checking);
}

QString Tessary_c::missingText(const QStringList &missing)
{
    if (missing.isEmpty())
        return {};
    // One arg() call fills both places, so a tool name is never searched for a place itself. With
    // both tools missing the text begins "缺少 ffmpeg、ffprobe".
    return QStringLiteral("缺少 %1，无法读取歌曲信息、封面和波形。\n请安装系统的 ffmpeg 软件包（同时提供 ffmpeg 和 ffprobe）：\n%2")
        .arg(missing.join(QStringLiteral("、")), installHint);
}

QString Tessary_c::packagedShaderFolder()
{
    return QStringLiteral("/usr/share/wavenest/anime4k");
}

QCoro::Task<bool> Tessary_c::ensureInitAnime4K(QString folder, QString source)
{
    auto copying = QtConcurrent::run([folder, source] {
        const QDir target(folder);
        // a folder with something in it is never completed or refreshed
        if (target.exists() && !target.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            return false;
        const QDir from(source);
        if (!from.exists())
            return false;
        bool copied = false;
        for (const QString sub : {QStringLiteral("low"), QStringLiteral("high")}) {
            const QDir dir(from.filePath(sub));
            const auto files = dir.entryInfoList({QStringLiteral("*.glsl")}, QDir::Files | QDir::Readable, QDir::Name);
            // A sub-folder that is absent or has no shaders is passed over, so a source with only
            // "high" can still give true.
            if (files.isEmpty())
                continue;
            if (!QDir().mkpath(target.filePath(sub)))
                return copied;
            for (const QFileInfo &f : files) {
                const QString to = target.filePath(sub + u'/' + f.fileName());
                QFile in(f.absoluteFilePath());
                QFile out(to);
                if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    return copied;
                // shaders are text read by the video output: data, never a program
                out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                   | QFileDevice::ReadOther);
                if (out.write(in.readAll()) < 0 || !out.flush())
                    return copied;
                copied = true;
            }
        }
        return copied;
    });
    co_return co_await std::move(copying);
}

// ---------------------------------------------------------------- page

void InitDataPage::setPending(Pending p)
{
    pending() = std::move(p);
}

QCoro::Task<QStringList> InitDataPage::missingTools()
{
    // The closure dies with this statement; it captures nothing, so the coroutine started from it
    // uses nothing that is gone.
    if (!m_tools)
        return []() -> QCoro::Task<QStringList> { co_return QStringList{QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")}; }();
    return Tessary_c::missingTools(*m_tools);
}

QCoro::Task<std::optional<bool>> InitDataPage::checkTools()
{
    auto checking = missingTools();
    const QStringList missing = co_await checking;
    co_return missing.isEmpty();
}

InitDataPage::InitDataPage(MyRoute_c *navigator, FFMpegHelper *tools, QObject *parent)
    : QObject(parent)
    , m_tools(tools)
{
    if (navigator)
        m_place.take(*navigator);
}

InitDataPage::~InitDataPage() = default;

void InitDataPage::start()
{
    m_timer.start(startDelayMs, [this] { detach(run(), "InitDataPage.run"); });
}

QCoro::Task<> InitDataPage::run()
{
    const auto alive = m_alive.watch();
    m_loading = true;
    emit changed();
    std::optional<bool> answer;
    // A copy is held while the work runs: setPending() may replace the shared one meanwhile, and a
    // coroutine lambda would lose its captures.
    if (const Pending work = pending()) {
        auto running = work();
        answer = co_await running;
    } else {
        auto checking = checkTools();
        answer = co_await checking;
    }
    if (!alive)
        co_return;
    // Listed afresh whatever the answer was, as pending work reports only success or failure and
    // not which tools are absent.
    auto listing = missingTools();
    m_missing = co_await listing;
    if (!alive)
        co_return;
    m_loading = false;
    m_message = m_missing.isEmpty() ? QStringLiteral("已完成") : Tessary_c::missingText(m_missing);
    emit changed();
    if (!m_missing.isEmpty())
        co_return; // the user reads what is missing and chooses
    // No answer counts as failure: the page still closes after the delay, but with false.
    const bool ok = answer.value_or(false);
    m_timer.start(closeDelayMs, [this, ok] {
        // skip() may have closed the page during the delay.
        if (m_closed)
            return;
        m_closed = true;
        m_place.back(ok);
    });
}

void InitDataPage::retry()
{
    // m_loading starts out true, so a retry before the first run has finished does nothing.
    if (!m_loading)
        detach(run(), "InitDataPage.run");
}

void InitDataPage::skip()
{
    if (m_closed)
        return;
    // Stops a closing delay already under way from going back a second time.
    m_closed = true;
    m_place.back(false);
}
