#pragma once
// For the start-up benchmark (bench/bench_startup): with WAVENEST_FIRST_FRAME set, the
// first frame any window of the program shows prints "first frame: N shared libraries, RENDERER"
// on stdout; set to "exit", the process then ends. The benchmark's reference window
// reports through reportOn too.
#include <QFile>
#include <QQuickWindow>
#include <QSet>

#include <atomic>
#include <cstdio>
#include <cstdlib>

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

inline void reportOn(QQuickWindow *window, bool exitAfter)
{
    // frameSwapped comes from the render thread where there is one
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, exitAfter] {
        static std::atomic<bool> reported{false};
        if (reported.exchange(true))
            return;
        std::printf("first frame: %d shared libraries, %s\n", loadedLibraryCount(), apiName(window));
        std::fflush(stdout);
        if (exitAfter)
            std::_Exit(0);
    }, Qt::DirectConnection);
}

// Reports the first Qt Quick window of the program that is shown, when asked.
void installIfAsked();

} // namespace FirstFrame
