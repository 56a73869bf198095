// Start-up of the player with a 10,000-song library beside two references in the same
// run: an empty Qt Quick window (empty_quick_window), and the same window showing the
// first page's texts and icons on a plain page (empty_quick_window --page), so that what
// the player adds to drawing that content shows as a ratio of its own. A second case
// starts the player on the local-songs page (its start-page setting) and counts its
// first frame with the songs in, beside that page's texts, icons and first rows on a plain
// page (empty_quick_window --page local). That page slides in over the home page, and its
// list loads only once the slide has had its time (WvnLocalSongs::firstLoadDelayMs): the
// player's figure includes that wait, and is given again without it. Measured for each
// process: the time from its start to its first frame (the player's first one showing a
// page: its window alone, drawn earlier, is not what a listener waits for) and the
// shared libraries it has loaded by then; for the player and the empty window, the
// memory 10 s after the start. All draw with the renderer the player chooses for this
// machine. The library is the local-songs list, restored as the last queue with its
// first song (a real file) current, as a listener's second start finds it.
// Each program reports when the scene of its counted frame was taken; the time that
// counts is when that frame's pixels reach the X server, which the benchmark sees through
// the server's damage extension (the first damage after that moment), the same for all
// three programs. The time each program reported its frame is printed beside it.
// Run it on a display, e.g.:  xvfb-run -a -s "-screen 0 1280x800x24" build-bench/bench/bench_startup [runs]
// ("--seed DIR [local]" only writes the library, for a profiler's run.)
#include "app/library/local_songs.h"
#include "database/manager/database.h"
#include "database/manager/settings_rows_port.h"
#include "database/sql/local_song.h"
#include "entity/playlist_entity.h"
#include "local_rows.h"
#include "platform/folders.h"
#include "quillon/util/setting_keys/playlists.h"
#include "quillon/util/setting_keys/shell.h"
#include "store/shell/setting_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <sys/socket.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int kSongs = 10000;

struct Start {
    double ms = -1;       // to the first frame's pixels at the X server
    double reportedMs = -1; // to the program's report of that frame
    int libraries = -1;
    QByteArray renderer;
};

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Every change of the screen's pixels, as the X server tells it (the damage extension on
// the root window, each drawing reported), stamped on arrival with the monotonic clock.
class DamageWatch {
public:
    DamageWatch()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(m_c, &xcb_damage_id);
        if (!ext || !ext->present)
            return;
        m_event = ext->first_event + XCB_DAMAGE_NOTIFY;
        xcb_damage_query_version_reply_t *v = xcb_damage_query_version_reply(
            m_c, xcb_damage_query_version(m_c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr);
        if (!v)
            return;
        std::free(v);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        xcb_damage_create(m_c, xcb_generate_id(m_c), root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(m_c);
        m_ok = true;
        m_thread = std::thread([this] {
            while (xcb_generic_event_t *e = xcb_wait_for_event(m_c)) {
                const qint64 now = monotonicNs();
                if ((e->response_type & 0x7f) == m_event) {
                    std::lock_guard lock(m_mutex);
                    m_times.push_back(now);
                    m_changed.notify_all();
                }
                std::free(e);
            }
        });
    }
    ~DamageWatch()
    {
        // the thread's wait ends with the connection's socket; then the connection goes
        if (m_thread.joinable()) {
            ::shutdown(xcb_get_file_descriptor(m_c), SHUT_RDWR);
            m_thread.join();
        }
        if (m_c)
            xcb_disconnect(m_c);
    }
    bool ok() const { return m_ok; }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_times.clear();
    }
    // The first change at or after `fromNs`, waiting up to `waitMs` for it.
    std::optional<qint64> firstFrom(qint64 fromNs, int waitMs)
    {
        std::unique_lock lock(m_mutex);
        std::optional<qint64> found;
        m_changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
            for (const qint64 t : m_times)
                if (t >= fromNs) {
                    found = t;
                    return true;
                }
            return false;
        });
        return found;
    }

private:
    xcb_connection_t *m_c = nullptr;
    uint8_t m_event = 0;
    bool m_ok = false;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<qint64> m_times;
};
DamageWatch *g_damage = nullptr;

// A desktop session's runtime folder (/run/user/ID), where the single-instance lock is
// made, is in memory; so is this one when the machine has /dev/shm.
QString g_runtime;

QProcessEnvironment environmentFor(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!g_runtime.isEmpty())
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), g_runtime);
    env.insert(QStringLiteral("WAVENEST_FOLDERS"), home);
    env.insert(QStringLiteral("WAVENEST_AUDIO_OUTPUT"), QStringLiteral("null"));
    return env;
}

// Each home's database as seeded. A start that ends at its first frame leaves its writes
// in the database's log, which the next start would read back: each start finds the
// seeded state, as a start after a normal exit (which folds the log in) does.
QHash<QString, QString> g_databases;

void restoreSeededDatabase(const QString &home)
{
    const QString database = g_databases.value(home);
    if (database.isEmpty())
        return;
    QFile::remove(database + QStringLiteral("-wal"));
    QFile::remove(database + QStringLiteral("-shm"));
}

// Starts the program and waits for its first-frame line; it ends itself after it.
std::optional<Start> firstFrame(const QString &program, const QString &home, const QStringList &args = {})
{
    restoreSeededDatabase(home);
    QProcess p;
    QProcessEnvironment env = environmentFor(home);
    // the program stays, so its frame's pixels go out as they would; it is ended once seen
    env.insert(QStringLiteral("WAVENEST_FIRST_FRAME"), QStringLiteral("report"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A start right after another client left the display waits there (about 45 ms under
    // Xvfb) for the server to finish with it; a listener's start meets an idle display.
    // The wait is the same for both programs, so leaving it in would flatter the ratio.
    QThread::msleep(300);
    g_damage->clear();
    const qint64 started = monotonicNs();
    p.start(program, args);
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(60000))
        out += p.readAllStandardOutput();
    Start s;
    s.reportedMs = double(monotonicNs() - started) / 1e6;
    // "first frame: N shared libraries, RENDERER; synced at NS"
    const QByteArray line = out.left(out.indexOf('\n'));
    const qint64 synced = line.mid(line.lastIndexOf(' ') + 1).toLongLong();
    const std::optional<qint64> shown = synced > 0 ? g_damage->firstFrom(synced, 3000) : std::nullopt;
    p.kill();
    p.waitForFinished();
    if (!out.startsWith("first frame: ") || !shown)
        return std::nullopt;
    s.ms = double(*shown - started) / 1e6;
    s.libraries = line.mid(13).split(' ').value(0).toInt();
    const QByteArray head = line.left(line.indexOf(';'));
    s.renderer = head.mid(head.lastIndexOf(' ') + 1);
    return s;
}

// The process's resident and proportional set sizes (MiB) `seconds` after its start.
std::pair<double, double> memoryAfter(const QString &program, const QString &home, int seconds)
{
    restoreSeededDatabase(home);
    QProcess p;
    p.setProcessEnvironment(environmentFor(home));
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, {});
    if (!p.waitForStarted())
        return {-1, -1};
    QThread::sleep(seconds);
    const auto field = [&](const QString &file, const QByteArray &name) {
        QFile f(QStringLiteral("/proc/%1/%2").arg(p.processId()).arg(file));
        if (!f.open(QIODevice::ReadOnly))
            return -1.0;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(name))
                return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
        return -1.0;
    };
    const double rss = field(QStringLiteral("status"), "VmRSS:");
    const double pss = field(QStringLiteral("smaps_rollup"), "Pss:");
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    return {rss, pss};
}

// `startPage`: the route the player opens at its start (none: its home page).
QCoro::Task<bool> seed(QString home, QString songFile, std::optional<QString> startPage)
{
    auto opening = WvnDataBase::initDataBase();
    if (!co_await opening)
        co_return false;
    QList<LocalSongEntityDB> rows = LocalRows::make(kSongs, home + QStringLiteral("/music/"));
    // the first song is a real file, so that the restored queue can open it
    SongEntity_c first = *rows[0].data();
    first.audio[0].src = songFile;
    rows[0].updateData(first, 269000, QFileInfo(songFile).fileName(), QFileInfo(songFile).size());
    auto writing = WvnDataBase::localSong().replaceAll(rows);
    if (!co_await writing)
        co_return false;
    PlaylistEntity_c local;
    local.pid = PlaylistEntity_c::pidLocalSongs;
    local.name = QStringLiteral("本地歌曲");
    local.state = 200;
    local.access = 200;
    local.type = 101;
    auto &port = DbSettingsRowsPort::instance();
    auto marking = port.markRow(WvnSettingKey::FirstStartApp);
    auto version = port.setRow(WvnSettingKey::LastStartAppVersion, QString::number(SettingStore::appVersion));
    auto list = port.setRow(WvnSettingKey::PlaylistCurrentList, local.toJsonStr_noSong());
    auto current = port.setRow(WvnSettingKey::PlayCurrentSong, first.toJsonStr());
    auto start = port.setRow(WvnSettingKey::StartPageName, MySettingCodec<std::optional<QString>>::text(startPage));
    const bool marked = co_await marking;
    const bool versioned = co_await version;
    const bool listed = co_await list;
    const bool played = co_await current;
    co_return marked && versioned && listed && played && co_await start;
}

// Writes the library into `home` (its song file made there), the player to start on
// `startPage`; false when it could not.
bool seedHome(const QString &home, const std::optional<QString> &startPage)
{
    QDir(home).mkpath(QStringLiteral("music"));
    const QString song = QDir(home).filePath(QStringLiteral("music/晴天 0.mp3"));
    if (QProcess::execute(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "sine=f=440:d=60", "-c:a",
                                                     "libmp3lame", "-b:a", "128k", "-y", song})
        != 0)
        return false;
    Folders::redirect(home);
    if (!QCoro::waitFor(seed(home, song, startPage))) {
        std::fprintf(stderr, "bench_startup: the library could not be written\n");
        return false;
    }
    WvnDataBase::closeForTests();
    if (!QFileInfo::exists(WvnDataBase::file() + QStringLiteral("-wal")))
        g_databases.insert(home, WvnDataBase::file());
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // "--seed DIR [local]" only writes the library into DIR (WAVENEST_FOLDERS for a
    // profiler's run), "local" starting on the local-songs page
    const bool seedOnly = argc > 2 && qstrcmp(argv[1], "--seed") == 0;
    const int runs = argc > 1 && !seedOnly ? std::max(1, atoi(argv[1])) : 9;
    const QString dir = QCoreApplication::applicationDirPath();
    const QString player = QDir(dir).filePath(QStringLiteral("../src/wavenest"));
    const QString reference = QDir(dir).filePath(QStringLiteral("empty_quick_window"));

    QTemporaryDir temporary;
    QTemporaryDir runtime(QStringLiteral("/dev/shm/bench_startup-XXXXXX"));
    if (runtime.isValid())
        g_runtime = runtime.path();
    const QString localPage = QStringLiteral("/songs/local");
    if (seedOnly) {
        const bool local = argc > 3 && qstrcmp(argv[3], "local") == 0;
        return seedHome(QString::fromLocal8Bit(argv[2]), local ? std::optional<QString>(localPage) : std::nullopt) ? 0 : 1;
    }
    const QDir base(temporary.path());
    const QString home = base.filePath(QStringLiteral("home"));
    const QString localHome = base.filePath(QStringLiteral("local"));
    if (!seedHome(home, std::nullopt) || !seedHome(localHome, localPage))
        return 1;

    DamageWatch damage;
    if (!damage.ok()) {
        std::fprintf(stderr, "bench_startup: no X display with the damage extension (run it under xvfb-run)\n");
        return 1;
    }
    g_damage = &damage;

    // one start of each first: the files they read are in the page cache for all runs
    const QStringList pageArgs{QStringLiteral("--page")};
    const QStringList localArgs{QStringLiteral("--page"), QStringLiteral("local")};
    // the renderer all draw with, as the player chooses it for this machine: software
    // without a GPU (as under Xvfb); QSG_RHI_BACKEND=opengl in the environment compares on
    // OpenGL, as a desktop with a GPU draws
    const auto chosen = firstFrame(reference, home);
    firstFrame(reference, home, pageArgs);
    firstFrame(player, home);
    firstFrame(reference, home, localArgs);
    firstFrame(player, localHome);
    // the local-songs case: the empty window's figures, its static page, the player on it
    std::vector<double> ms[3], reportedMs[3], localMs[3], localReportedMs[3];
    int refLibs = -1, playerLibs = -1;
    QByteArray refRenderer, playerRenderer;
    std::printf("start to the first frame's pixels at the X server (the player's frame with a page), %d songs, "
                "%d interleaved runs, drawn by the %s renderer (ms; the program's own report of that frame in "
                "brackets):\n",
                kSongs, runs, chosen ? chosen->renderer.constData() : "unknown");
    for (int i = 0; i < runs; ++i) {
        const auto r = firstFrame(reference, home);
        const auto s = firstFrame(reference, home, pageArgs);
        const auto p = firstFrame(player, home);
        const auto ls = firstFrame(reference, home, localArgs);
        const auto lp = firstFrame(player, localHome);
        if (!r || !s || !p || !ls || !lp) {
            std::fprintf(stderr, "bench_startup: a program printed no first frame, or its pixels never came\n");
            return 1;
        }
        const Start *starts[3] = {&*r, &*s, &*p};
        const Start *localStarts[3] = {&*r, &*ls, &*lp};
        for (int k = 0; k < 3; ++k) {
            ms[k].push_back(starts[k]->ms);
            reportedMs[k].push_back(starts[k]->reportedMs);
            localMs[k].push_back(localStarts[k]->ms);
            localReportedMs[k].push_back(localStarts[k]->reportedMs);
        }
        refLibs = r->libraries;
        playerLibs = p->libraries;
        refRenderer = r->renderer;
        playerRenderer = p->renderer;
        std::printf("  run %d: empty window %.0f (%.0f), static page %.0f (%.0f), player %.0f (%.0f); "
                    "static local-songs page %.0f (%.0f), player on it %.0f (%.0f)\n",
                    i + 1, r->ms, r->reportedMs, s->ms, s->reportedMs, p->ms, p->reportedMs, ls->ms, ls->reportedMs,
                    lp->ms, lp->reportedMs);
        std::fflush(stdout);
    }
    const auto least = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };
    const auto summary = [&](const char *what, const std::vector<double> *of, const char *goal) {
        std::printf("  %s, min: empty window %.0f, static page %.0f (%.2fx), player %.0f = %.2fx the static page, "
                    "%.2fx the empty window\n",
                    what, least(of[0]), least(of[1]), least(of[1]) / least(of[0]), least(of[2]),
                    least(of[2]) / least(of[1]), least(of[2]) / least(of[0]));
        std::printf("  %s, median: empty window %.0f, static page %.0f (%.2fx), player %.0f = %.2fx the static page%s, "
                    "%.2fx the empty window\n",
                    what, median(of[0]), median(of[1]), median(of[1]) / median(of[0]), median(of[2]),
                    median(of[2]) / median(of[1]), goal, median(of[2]) / median(of[0]));
    };
    summary("pixels at the X server", ms, " (goal <= 1.25x)");
    summary("as each program reported its frame", reportedMs, "");
    const double waitMs = double(WvnLocalSongs::firstLoadDelayMs);
    std::printf("started on the local-songs page, its first frame with the songs in (the static page: that page's "
                "texts, icons and first rows, drawn at once; the player's figure includes the %.0f ms its list waits "
                "for the page's slide over the home page):\n",
                waitMs);
    summary("pixels at the X server", localMs, " (goal <= 1.25x)");
    summary("as each program reported its frame", localReportedMs, "");
    std::vector<double> lessWait[3] = {localMs[0], localMs[1], localMs[2]};
    for (double &ms : lessWait[2])
        ms -= waitMs;
    summary("pixels at the X server, the player less that wait", lessWait, "");
    std::printf("shared libraries at the first frame: empty window %d, player %d\n", refLibs, playerLibs);
    // both follow the same choice (QSG_RHI_BACKEND=opengl in the environment compares on GL)
    std::printf("renderer: empty window %s, player %s\n", refRenderer.constData(), playerRenderer.constData());
    std::fflush(stdout);

    const auto [refRss, refPss] = memoryAfter(reference, home, 10);
    const auto [playerRss, playerPss] = memoryAfter(player, home, 10);
    std::printf("memory 10 s after the start (MiB): empty window RSS %.0f PSS %.0f; player RSS %.0f PSS %.0f "
                "(goal <= 160)\n",
                refRss, refPss, playerRss, playerPss);
    return 0;
}
