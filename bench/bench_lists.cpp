// The list framework's model on 10,000 rows: building a controller, replacing its
// items, inserting, moving an item end to end (with checks following), checking
// all, removing scattered rows, and reading every row's roles as a view would.
// Then the songs page itself, as a playlist opens it, over 10,000 songs with cover pictures
// (a hundred distinct ones, read from files as local covers are), in a window on the X
// display when there is one (offscreen without), scrolled at a steady speed; each frame
// is timed from the swap of the one before to its own swap, so everything the window
// does between two pictures counts. The goal is no frame over 20 ms.
#include "app/library/song_list_views.h"
#include "app/shell/route_table.h"
#include "entity/playlist_entity.h"
#include "platform/scene_renderer.h"
#include "quillon/componets/global/decoration_painter.h"
#include "quillon/componets/global/kit.h"
#include "quillon/componets/global/list_store.h"
#include "quillon/componets/global/scale.h"
#include "quillon/store/store.h"
#include "quillon/store/theme_store_base.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

Q_IMPORT_QML_PLUGIN(Wavenest_ShellPlugin)
Q_IMPORT_QML_PLUGIN(QuillonPlugin)

namespace {

struct Song {
    int id = 0;
    QString name;
    QString artist;
};

QList<MyListRole_c<Song>> roles()
{
    return {{"songId", [](const Song &s) { return QVariant(s.id); }},
        {"name", [](const Song &s) { return QVariant(s.name); }},
        {"artist", [](const Song &s) { return QVariant(s.artist); }}};
}

QList<Song> songs(int n)
{
    QList<Song> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << Song{i, QStringLiteral("第 %1 首歌").arg(i), QStringLiteral("歌手 %1").arg(i % 97)};
    return out;
}

constexpr int kRows = 10000;

void BM_Build(benchmark::State &state)
{
    const QList<Song> items = songs(kRows);
    for (auto _ : state) {
        MyListStore<Song> s(roles(), items);
        benchmark::DoNotOptimize(s.count());
    }
}
BENCHMARK(BM_Build)->Unit(benchmark::kMicrosecond);

void BM_UpdateList(benchmark::State &state)
{
    MyListStore<Song> s(roles(), songs(kRows));
    const QList<Song> a = songs(kRows), b = songs(kRows - 1);
    bool flip = false;
    for (auto _ : state) {
        s.update_list((flip = !flip) ? a : b);
    }
}
BENCHMARK(BM_UpdateList)->Unit(benchmark::kMicrosecond);

void BM_InsertAtTop(benchmark::State &state)
{
    MyListStore<Song> s(roles(), songs(kRows));
    const Song one{-1, QStringLiteral("新歌"), QStringLiteral("歌手")};
    for (auto _ : state) {
        s.records().insertItem(0, one);
        state.PauseTiming();
        s.removeAt({0});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertAtTop)->Unit(benchmark::kMicrosecond);

void BM_DragEndToEnd(benchmark::State &state)
{
    MyListStore<Song> s(roles(), songs(kRows));
    s.editOpen();
    s.setChecks({0, 10, 5000, 9999});
    bool down = true;
    for (auto _ : state) {
        if (down)
            s.dragItem(0, kRows);
        else
            s.dragItem(kRows - 1, 0);
        down = !down;
    }
}
BENCHMARK(BM_DragEndToEnd)->Unit(benchmark::kMicrosecond);

void BM_CheckAll(benchmark::State &state)
{
    MyListStore<Song> s(roles(), songs(kRows));
    s.editOpen();
    for (auto _ : state) {
        s.checkAll();
        s.setChecks({});
    }
}
BENCHMARK(BM_CheckAll)->Unit(benchmark::kMicrosecond);

void BM_RemoveScattered(benchmark::State &state)
{
    QList<int> every100;
    for (int i = 0; i < kRows; i += 100)
        every100 << i;
    const QList<Song> items = songs(kRows);
    for (auto _ : state) {
        state.PauseTiming();
        MyListStore<Song> s(roles(), items);
        state.ResumeTiming();
        s.removeAt(every100);
    }
}
BENCHMARK(BM_RemoveScattered)->Unit(benchmark::kMicrosecond);

void BM_ReadEveryRow(benchmark::State &state)
{
    MyListStore<Song> s(roles(), songs(kRows));
    MyListModel *m = s.model();
    const int nameRole = MyListModel::FirstItemRole + 1;
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            const QModelIndex idx = m->index(i);
            benchmark::DoNotOptimize(m->data(idx, nameRole));
            benchmark::DoNotOptimize(m->data(idx, MyListModel::CheckedRole));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadEveryRow)->Unit(benchmark::kMicrosecond);

// The page header's progress fill gliding while a song plays: every step is a new width,
// so its glow layer is made again; beside it the same layer drawn whole (the reference).
void glowGlide(benchmark::State &state, bool whole)
{
    MyThemeStoreBase theme(false);
    MyGlobalStoreBase::setTheme_s(&theme);
    std::unique_ptr<MyKit> kit(MyKit::create(nullptr, nullptr));
    const MyDecoration_c d = kit->progressFillDecoration(QVariant(), QVariant()).value<MyDecoration_c>();
    const double outset = MyDecorationPainter::outsetOf(d, 1.0);
    double w = 1000;
    for (auto _ : state) {
        w += 0.37;
        benchmark::DoNotOptimize(MyDecorationPainter::shadowLayer(d, 1.0, QSizeF(w, 30), outset, 1.0, whole));
    }
    MyGlobalStoreBase::resetForTests();
}
void BM_GlowGlide(benchmark::State &state) { glowGlide(state, false); }
void BM_GlowGlideWhole(benchmark::State &state) { glowGlide(state, true); }
BENCHMARK(BM_GlowGlide)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlowGlideWhole)->Unit(benchmark::kMicrosecond);

// this thread's CPU time: a frame that took long on the clock but not here waited for
// the machine (other processes on a loaded machine), not for its own work
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// how long this thread has waited on the run queue for a core (the kernel's scheduler
// statistics); -1 where the kernel does not keep them
qint64 threadRunWaitNs()
{
    std::FILE *f = std::fopen("/proc/thread-self/schedstat", "r");
    if (!f)
        return -1;
    long long running = 0, waiting = -1;
    if (std::fscanf(f, "%lld %lld", &running, &waiting) != 2)
        waiting = -1;
    std::fclose(f);
    return waiting;
}

struct FrameStats {
    double median, mean, p99, max;
    long long over16, over20;
};

FrameStats statsOf(const QList<double> &frames)
{
    QList<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) { return sorted.at(std::min<qsizetype>(sorted.size() - 1, qsizetype(q * sorted.size()))); };
    const auto over = [&](double ms) {
        return static_cast<long long>(std::count_if(frames.begin(), frames.end(), [ms](double f) { return f > ms; }));
    };
    double sum = 0;
    for (double f : frames)
        sum += f;
    return {at(0.5), sum / frames.size(), at(0.99), sorted.last(), over(16.7), over(20)};
}

// A local playlist of `rows` songs, each with a cover picture file of its own kind (one of
// a hundred, 300 px, made in `folder`).
PlaylistEntity_c playlistWithCovers(int rows, const QString &folder)
{
    QStringList covers;
    for (int i = 0; i < 100; ++i) {
        QImage picture(300, 300, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 37 % 360, 160, 200));
        QPainter paint(&picture);
        paint.setPen(Qt::white);
        paint.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 48));
        paint.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("专辑\n%1").arg(i));
        paint.end();
        const QString file = QDir(folder).filePath(QStringLiteral("cover%1.jpg").arg(i));
        picture.save(file, "JPG", 85);
        covers << file;
    }
    PlaylistEntity_c list;
    list.pid = 201;
    list.type = 101;
    list.state = 200;
    list.access = 200;
    list.name = QStringLiteral("通勤路上");
    list.song = WvnSongListDemo::generate(rows);
    for (qsizetype i = 0; i < list.song.size(); ++i)
        list.song[i].icon = MySrcPlain_c(covers[i % covers.size()], MySrcInfo_c(MySrcType_e::Local));
    list.song_num = list.song.size();
    list.songAvailable = true;
    return list;
}

// Scrolls the songs page's list down from the top, `pxPerFrame` each frame for `frameCount`
// frames (or to its end), and prints the frames' times: from one frame's swap to the
// next one's (the scroll step, rows made or reused, pictures decoded, the scene drawn
// and handed over). The render loop is the GUI thread's, so all of it counts.
int scrollSongsPage(double pxPerFrame, int frameCount, int rows)
{
    MyThemeStoreBase theme(false);
    MyGlobalStoreBase::setTheme_s(&theme);
    QTemporaryDir coverFolder;
    const PlaylistEntity_c playlist = playlistWithCovers(rows, coverFolder.path());
    // the player's own window, with the page opened through its route as a playlist opens it
    MyRoute_c nav;
    nav.setRoutes(WvnRoute_c::routeList());
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("router"), QVariant::fromValue<QObject *>(&nav)}});
    engine.load(WvnRoute_c::shellPage(QStringLiteral("Main.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window) {
        std::fprintf(stderr, "scroll: the window did not load\n");
        return 1;
    }
    // the window's size and the user's window scale give the design unit, as the player's root sets it
    window->resize(900, 1400);
    MyScale::get().setWindow(window->width(), window->height(), theme.windowScan);
    window->show();
    nav.open(QStringLiteral("/songs"), QVariant::fromValue(playlist));
    // the rows as a list or as a grid, as the page's view setting says
    const auto body = [window] {
        auto *list = window->findChild<QQuickItem *>(QStringLiteral("listBody"));
        return list ? list : window->findChild<QQuickItem *>(QStringLiteral("gridBody"));
    };
    QQuickItem *list = body();
    QElapsedTimer wait;
    wait.start();
    while ((!list || list->property("count").toInt() < rows) && wait.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        list = body();
    }
    if (!list) {
        std::fprintf(stderr, "scroll: no list on the page\n");
        return 1;
    }
    // the page's first picture and the rows made ahead of the view are the page opening,
    // not its scrolling: they are drawn and made (in idle time, one after another) before
    // the first timed frame; on a loaded machine that takes longer than on an idle one
    bool shown = false;
    const QMetaObject::Connection first = QObject::connect(window, &QQuickWindow::frameSwapped, window,
        [&shown] { shown = true; }, Qt::DirectConnection);
    window->update();
    QQmlIncubationController *incubation = engine.incubationController();
    QElapsedTimer settle, idle;
    settle.start();
    idle.start();
    while ((!shown || settle.elapsed() < 500 || idle.elapsed() < 300) && settle.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (incubation && incubation->incubatingObjectCount() > 0)
            idle.restart();
    }
    QObject::disconnect(first);
    // BENCH_LISTS_SHOT=file.png keeps the page as it opened, to look at
    if (const QString shot = qEnvironmentVariable("BENCH_LISTS_SHOT"); !shot.isEmpty())
        window->grabWindow().save(shot);
    QList<double> frames, cpuFrames, waitFrames;
    QElapsedTimer clock;
    clock.start();
    qint64 lastSwap = -1, cpuStart = 0, waitStart = 0;
    bool done = false;
    const double end = list->property("contentHeight").toDouble() - list->height();
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
        const double y = list->property("contentY").toDouble() + pxPerFrame;
        list->setProperty("contentY", std::min(y, end));
        done = y >= end || frames.size() + 1 >= frameCount;
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastSwap >= 0) {
            frames << (now - lastSwap) / 1e6;
            cpuFrames << (threadCpuNs() - cpuStart) / 1e6;
            waitFrames << (waitStart < 0 ? -1 : (threadRunWaitNs() - waitStart) / 1e6);
        }
        lastSwap = now;
        cpuStart = threadCpuNs();
        waitStart = threadRunWaitNs();
        if (!done)
            window->update();
    }, Qt::DirectConnection);
    window->update();
    while (!done && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    if (frames.isEmpty()) {
        std::fprintf(stderr, "scroll: no frame was drawn\n");
        return 1;
    }
    const FrameStats wall = statsOf(frames), cpu = statsOf(cpuFrames);
    std::printf("songs page, %d rows with covers as a %s, %s on %s, scrolled %.0f px a frame: %lld frames, each "
                "from the swap before to its own\n", rows,
        list->objectName() == QLatin1String("gridBody") ? "grid" : "list",
        window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software ? "software renderer" : "GL renderer",
        qPrintable(QGuiApplication::platformName()), pxPerFrame, static_cast<long long>(frames.size()));
    std::printf("  frame ms: median %.2f  mean %.2f  p99 %.2f  max %.2f;  over 16.7 ms: %lld, over 20 ms: %lld (goal: none)\n",
        wall.median, wall.mean, wall.p99, wall.max, wall.over16, wall.over20);
    std::printf("  the GUI thread's CPU ms a frame: median %.2f  mean %.2f  p99 %.2f  max %.2f;  over 16.7 ms: %lld, "
                "over 20 ms: %lld\n",
        cpu.median, cpu.mean, cpu.p99, cpu.max, cpu.over16, cpu.over20);
    // a frame long on the clock but short of CPU spent the rest waiting for a core (the
    // machine busy with other processes), which the run-queue wait shows
    for (qsizetype i = 0; i < frames.size(); ++i)
        if (frames[i] > 20 || cpuFrames[i] > 20)
            std::printf("  frame %lld: %.2f ms, %.2f ms of CPU, %.2f ms waiting for a core\n", static_cast<long long>(i),
                frames[i], cpuFrames[i], waitFrames[i]);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // the X display's window where there is one, as a listener sees the page
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // every step of a frame on the GUI thread, where the rows are made
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // the renderer the player chooses for this machine; without OpenGL (offscreen) the CPU's
    if (QOpenGLContext probe; SceneRenderer::software(SceneRenderer::gather()) || !probe.create())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // a fast wheel: about 3,600 px/s at 60 frames a second, so a row or more comes in each
    // frame; 1,200 frames are 20 s of it
    const int rc = scrollSongsPage(60, 1200, 10000);
    MyGlobalStoreBase::resetForTests();
    return rc;
}
