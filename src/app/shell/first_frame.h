#pragma once
// For the start-up benchmark (bench/bench_startup): with WAVENEST_FIRST_FRAME set, the
// first frame of the program's main window that shows a page with its content (another
// window: its first frame) prints "first frame: N shared libraries, RENDERER; synced at NS" on stdout, NS
// being the monotonic clock's nanoseconds when that frame's scene was taken, before any
// of its pixels went out; set to "exit", the process then ends. The benchmark's
// reference window reports through reportOn too.
#include <QFile>
#include <QQuickWindow>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace FirstFrame {

// The shared libraries mapped into this process now.
inline int loadedLibraryCount()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> paths;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QByteArray path = line.mid(slash);
        if (path.endsWith(".so") || path.contains(".so."))
            paths.insert(path);
    }
    return int(paths.size());
}

// The renderer that drew the window.
inline const char *apiName(const QQuickWindow *window)
{
    const QSGRendererInterface *r = window->rendererInterface();
    switch (r ? r->graphicsApi() : QSGRendererInterface::Unknown) {
    case QSGRendererInterface::Software:
        return "software";
    case QSGRendererInterface::OpenGL:
        return "opengl";
    case QSGRendererInterface::Vulkan:
        return "vulkan";
    default:
        return "other";
    }
}

// A flag that turns true at the first frame synchronised while `shows()` held (checked
// with the scene's thread blocked, as the scene is copied for the frame).
inline std::shared_ptr<std::atomic<bool>> syncedWhen(QQuickWindow *window, std::function<bool()> shows,
                                                     QMetaObject::Connection *connection = nullptr)
{
    auto synced = std::make_shared<std::atomic<bool>>(false);
    const QMetaObject::Connection c = QObject::connect(window, &QQuickWindow::beforeSynchronizing, window,
                                                       [synced, shows = std::move(shows)] {
        if (!synced->load() && shows())
            *synced = true;
    }, Qt::DirectConnection);
    if (connection)
        *connection = c;
    return synced;
}

// `shows`, when given, tells whether the window's content is there: a frame counts only
// when it was synchronised with it (the player's first frame is one showing a page, not
// its empty window).
inline void reportOn(QQuickWindow *window, bool exitAfter, std::function<bool()> shows = {})
{
    const auto synced = shows ? syncedWhen(window, std::move(shows)) : std::make_shared<std::atomic<bool>>(true);
    // when the counted frame's scene was taken (connected after syncedWhen, so it runs after it)
    auto syncedAt = std::make_shared<std::atomic<long long>>(0);
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [synced, syncedAt] {
        if (*synced && syncedAt->load() == 0) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            *syncedAt = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
        }
    }, Qt::DirectConnection);
    // frameSwapped comes from the render thread where there is one
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, exitAfter, synced, syncedAt] {
        static std::atomic<bool> reported{false};
        if (!*synced || syncedAt->load() == 0 || reported.exchange(true))
            return;
        std::printf("first frame: %d shared libraries, %s; synced at %lld\n", loadedLibraryCount(), apiName(window),
                    syncedAt->load());
        std::fflush(stdout);
        if (exitAfter)
            std::_Exit(0);
    }, Qt::DirectConnection);
}

// Whether a window shows what it is for: the main window a page on its stack; any other
// window (the error view) always.
bool showsPage(const QQuickWindow *window);
// The same, and the top page's content is in: a page that fills in after it shows says
// when through its "contentShown" property (the local songs, once their list is there).
bool showsContent(const QQuickWindow *window);

// Calls `then` once, on `context`'s thread, after the window's first frame that was
// synchronised while `shows()` held; never when `context` is gone first.
void afterFrameShowing(QQuickWindow *window, std::function<bool()> shows, QObject *context,
                       std::function<void()> then);

// Reports the first Qt Quick window of the program that is shown, when asked.
void installIfAsked();

} // namespace FirstFrame
