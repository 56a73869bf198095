/*
 * Chooses between Qt's software renderer and the GPU path, then sets how quickly frames and
 * animation steps follow one another. choose() respects the environment before it probes GL with a
 * context that lives only for the probe. The cpuDrawn flag, the display rate and the line speed
 * all meet in framePeriodMs, and paceFrames hands that period to Qt through an environment
 * variable. FramePacedDriver ticks animations from a timer with a period its creator supplies.
 */
#include "overlay/overlay_render.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <cmath>

namespace OverlayRender {

bool isSoftwareGl(const QString &renderer)
{
    static const char *const cpuRasterisers[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                                 "software renderer", "swiftshader"};
    // The table is in lower case and matched as a substring, so a name with a version after
    // "llvmpipe" still counts.
    const QString name = renderer.toLower();
    for (const char *r : cpuRasterisers)
        if (name.contains(QLatin1String(r)))
            return true;
    return false;
}

namespace {
QString glRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *text = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    // Copied while the context is still current, because the GL string belongs to the context.
    const QString name = text ? QString::fromLatin1(text) : QString();
    context.doneCurrent();
    return name;
}
} // namespace

bool choose()
{
    // Either variable skips the GL probe; only QT_QUICK_BACKEND set to exactly "software" then
    // reports true.
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software");
    const QString renderer = glRenderer();
    if (renderer.isEmpty() || isSoftwareGl(renderer)) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }
    return false;
}

int framePeriodMs(double refreshHz, double pxPerSecond, bool cpuDrawn)
{
    // At 60 Hz with cpuDrawn and 192 px/s the rate becomes 24, and 1000 / 24 = 41.67 gives 41 ms.
    // A speed of 0.5 px/s is lifted to 1 fps, so the wait is 1000 ms.
    double fps = refreshHz > 0 && std::isfinite(refreshHz) ? refreshHz : 60;
    if (cpuDrawn)
        fps = std::min(fps, cpuDrawnFps);
    if (pxPerSecond > 0 && std::isfinite(pxPerSecond))
        fps = std::min(fps, pxPerSecond);
    // the wait starts when a frame is done, so the period rounds down
    return std::clamp(int(std::floor(1000 / std::max(fps, 1.0))), 1, 1000);
}

void paceFrames(double refreshHz, double pxPerSecond, bool cpuDrawn)
{
    if (qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        return;
    qputenv("QT_QPA_UPDATE_IDLE_TIME", QByteArray::number(framePeriodMs(refreshHz, pxPerSecond, cpuDrawn)));
}

FramePacedDriver::FramePacedDriver(int periodMs, QObject *parent)
    : QAnimationDriver(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(std::max(1, periodMs));
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { advance(); });
}

void FramePacedDriver::start()
{
    QAnimationDriver::start();
    m_timer.start();
}

void FramePacedDriver::stop()
{
    m_timer.stop();
    QAnimationDriver::stop();
}

} // namespace OverlayRender
