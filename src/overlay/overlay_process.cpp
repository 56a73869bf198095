/*
 * Runs the overlay as a process of its own: it checks its arguments, builds the view, the store
 * and their ports, and stays in the event loop until something calls for an exit. Startup goes on
 * inside that loop as a coroutine, which loads the theme and the store, connects to the player and
 * only then sets up and shows the lyric. The window port holds three independent facts, whether
 * the lyric was asked for, whether the desktop composites and the mask's colour, and works out
 * from them what is visible and in which stacking order. When the start cannot go on, a line goes
 * to stderr and the exit code is 0.
 */
#include "overlay/overlay_process.h"
#include "overlay/overlay_render.h"

#include "overlay/barrage_band_window.h"
#include "overlay/barrage_store.h"
#include "platform/display_geometry.h"
#include "platform/single_instance.h"
#include "platform/desktop_compositor.h"
#include "quillon/componets/global/soft_shadow_text.h"
#include "quillon/componets/global/text_style.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "store/lyric/barrage_overlay.h"
#include "store/shell/theme_store.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickView>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>

// Lanes are computed from this size, so it has to come from the same layout code that draws the
// text. Empty text or a pixel size of 0 or less gives an invalid size.
QSizeF QtOverlayTextMeasurer::measure(const QString &text, double pixelSize, bool bold, double) const
{
    if (text.isEmpty() || pixelSize <= 0)
        return {};
    // laid out as the lines are drawn; a shadow is painted around the text and takes no room
    SoftShadowText::Look look;
    look.text = text;
    look.style.family = MyTextStyles_c::family;
    look.style.pixelSize = pixelSize;
    look.style.weight = bold ? 700 : 400;
    return SoftShadowText::boxSize(look);
}

QtOverlayWindow::QtOverlayWindow(QQuickWindow *window)
    : m_window(window)
{
}

QSizeF QtOverlayWindow::viewSize() const
{
    return m_window ? QSizeF(m_window->size()) : QSizeF();
}

// An invalid size, one with a negative side, is ignored; 0 by 0 still passes.
void QtOverlayWindow::setSize(QSize size)
{
    if (m_window && size.isValid())
        m_window->resize(size);
}

void QtOverlayWindow::setPosition(QPoint topLeft)
{
    if (m_window)
        m_window->setPosition(topLeft);
}

// Only records the wish: while the desktop does not composite the lyric stays hidden, and a later
// setDesktopComposites(true) brings it up.
void QtOverlayWindow::show()
{
    m_shown = true;
    apply();
}

void QtOverlayWindow::setDesktopComposites(bool composites)
{
    // A timer calls this every second, so without this return the windows would be shown and
    // raised again each time.
    if (composites == m_composites)
        return;
    m_composites = composites;
    apply();
}

void QtOverlayWindow::raiseAbove()
{
    if (m_above && m_above->isVisible())
        m_above->raise();
}

QtOverlayWindow::~QtOverlayWindow() = default;

// The mask window is made at the first valid colour and then kept; an invalid colour merely hides
// it. The colour is stored even while nothing composites, so apply can show the mask later.
void QtOverlayWindow::setScreenMask(QColor color)
{
    m_maskColor = color;
    if (color.isValid() && !m_mask) {
        m_mask = std::make_unique<QQuickWindow>();
        m_mask->setTitle(QStringLiteral("TavrinMusic Screen Mask"));
        m_mask->setFlags(WvnOverlayProcess::windowFlags());
    }
    apply();
}

// Raises from the bottom up: mask, lyric, then the window above it. Each raise puts its window on
// top, so another order would let the mask cover the lyric. The mask does not wait for m_shown.
// Without compositing everything here is hidden, since a see-through window would then cover the
// desktop.
void QtOverlayWindow::apply()
{
    if (m_mask) {
        if (m_composites && m_maskColor.isValid()) {
            if (const QScreen *screen = m_window ? m_window->screen() : QGuiApplication::primaryScreen())
                m_mask->setGeometry(screen->geometry());
            m_mask->setColor(m_maskColor);
            m_mask->show();
            m_mask->raise();
        } else {
            m_mask->hide();
        }
    }
    if (!m_window)
        return;
    if (m_shown && m_composites) {
        m_window->show();
        // the lyric stays above its mask and above what the manager raised meanwhile
        m_window->raise();
        raiseAbove();
    } else {
        m_window->hide();
    }
}

// Shared by the lyric and its mask. Clicks and focus pass to what lies beneath, and on X11 the
// window manager is bypassed, so stacking rests on the raise calls in apply.
Qt::WindowFlags WvnOverlayProcess::windowFlags()
{
    return Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
           | Qt::WindowDoesNotAcceptFocus | Qt::Tool | Qt::X11BypassWindowManagerHint;
}

std::optional<quint16> WvnOverlayProcess::portOf(const QStringList &args)
{
    if (args.size() < 2 || args.first() != WvnBarrageOverlay::marker()) {
        std::fprintf(stderr, "wavenest overlay: no port given; nothing to show\n");
        return std::nullopt;
    }
    bool ok = false;
    // Parsed wider than a port so that the range check sees the real number: 65536 is refused
    // here, where a 16-bit conversion would have wrapped it to 0. "80a" fails through ok.
    const uint port = args.at(1).toUInt(&ok, 10);
    if (!ok || port == 0 || port > 65535) {
        std::fprintf(stderr, "wavenest overlay: \"%s\" is not a port; nothing to show\n", qPrintable(args.at(1).left(40)));
        return std::nullopt;
    }
    return quint16(port);
}

namespace {

// how often the lyric asks whether the desktop still composites
constexpr int compositorCheckMs = 1000;

// The pointers are used after each co_await, so their objects must outlive the coroutine; the
// secret is taken by value and lives in its frame.
QCoro::Task<> startOverlay(ThemeStore *theme, BarrageStore *store, QQuickView *view, QtOverlayWindow *window,
                           BarrageBandWindow *band, quint16 port, QByteArray secret)
{
    auto themeLoad = theme->initDo();
    co_await themeLoad;
    auto load = store->initDo();
    co_await load;
    auto connecting = store->connectTo(port, std::move(secret));
    if (!co_await connecting) {
        std::fprintf(stderr, "wavenest overlay: cannot reach the player on port %u; the overlay ends\n", unsigned(port));
        // exit only asks the event loop to end, so the coroutine must return itself before it
        // touches the view.
        QCoreApplication::exit(0);
        co_return;
    }
    view->setColor(Qt::transparent);
    view->setFlags(WvnOverlayProcess::windowFlags());
    view->setTitle(QStringLiteral("TavrinMusic Lyric"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    // Must come before setSource, which creates the root object with these properties.
    view->setInitialProperties({{QStringLiteral("store"), QVariant::fromValue<QObject *>(store)},
                                {QStringLiteral("bandElsewhere"), band != nullptr}});
    view->setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/BarrageOverlayView.qml")));
    view->resize(960, 640);
    // Half of 960 by 640 is taken off to centre the view: an available area of 1920 by 1080 at the
    // origin has its centre at (959, 539), which puts the corner at (479, 219).
    if (const QScreen *screen = view->screen())
        view->setPosition(screen->availableGeometry().center() - QPoint(480, 320));
    if (band)
        band->follow(view);
    store->scheduling().setReferenceSides();
    store->reSetWindowSizeAndPosition();
    // seen once the start data say what to show: before them it holds the default kind's
    // lines (a barrage band where a desktop block belongs)
    if (store->hasStartData())
        window->show();
    else
        QObject::connect(store, &BarrageStore::startDataApplied, view, [window] { window->show(); }, Qt::SingleShotConnection);
    // for bench/overlay_cpu.py: how many lines the measured frames carry
    if (qEnvironmentVariableIsSet("WAVENEST_OVERLAY_STATS")) {
        auto *stats = new QTimer(view);
        QObject::connect(stats, &QTimer::timeout, store, [store] {
            std::fprintf(stderr, "wavenest overlay: %d lines on screen\n", store->linesOnScreen(Clock::get().nowMs()));
        });
        stats->start(1000);
    }
    // a picture for people to look at (scripts/overlay-shot), over a plain desktop colour
    if (const QString shot = qEnvironmentVariable("WAVENEST_OVERLAY_SHOT"); !shot.isEmpty()) {
        const int waitMs = qEnvironmentVariableIntValue("WAVENEST_OVERLAY_SHOT_WAIT");
        // An unset, unreadable or non-positive wait becomes 5000 ms. The layers are painted in the
        // order the windows stack: desktop colour, mask, lyric, band.
        QTimer::singleShot(waitMs > 0 ? waitMs : 5000, view, [view, store, band, shot] {
            const QImage drawn = view->grabWindow();
            QImage out(drawn.size(), QImage::Format_ARGB32);
            out.fill(QColor(0x3A, 0x4A, 0x5A));
            QPainter p(&out);
            if (store->screenMask().isValid()) // the mask's own window lies between
                p.fillRect(out.rect(), store->screenMask());
            p.drawImage(0, 0, drawn);
            if (band && band->isVisible())
                p.drawImage(0, 0, band->picture());
            p.end();
            std::fprintf(stderr, "wavenest overlay: picture %s %s\n", qPrintable(shot), out.save(shot) ? "saved" : "NOT saved");
        });
    }
}

} // namespace

int WvnOverlayProcess::run(const QStringList &args)
{
    const auto port = portOf(args);
    if (!port)
        return 0;
    // the secret is ours alone: nothing this process starts inherits it
    QByteArray secret = qgetenv(WvnBarrageOverlay::secretEnv());
    qunsetenv(WvnBarrageOverlay::secretEnv());
    if (secret.isEmpty()) {
        std::fprintf(stderr, "wavenest overlay: not started by the player; nothing to show\n");
        return 0;
    }
    LocalSingleInstance guard(WvnBarrageOverlay::marker());
    if (guard.claim({}) == ISingleInstance::Claim::HandedOver) {
        std::fprintf(stderr, "wavenest overlay: another overlay runs; this one ends\n");
        return 0;
    }

    // The default format has to be set before the view is constructed, or its surface may lack the
    // alpha channel that transparency needs.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setAlphaBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
    const bool cpuDrawn = OverlayRender::choose();
    // every line crosses the band (the screen's width when full) in lineCrossMs and
    // more: at 1920 px that is 192 px/s or faster, above a 60 Hz display's rate
    std::unique_ptr<OverlayRender::FramePacedDriver> driver;
    // This value stays in use when there is no primary screen to ask.
    int cpuFramePeriodMs = OverlayRender::framePeriodMs(0, 0, true);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const double pxPerSecond = screen->geometry().width() * 1000.0 / BarrageStore::lineCrossMs;
        OverlayRender::paceFrames(screen->refreshRate(), pxPerSecond, cpuDrawn);
        cpuFramePeriodMs = OverlayRender::framePeriodMs(screen->refreshRate(), pxPerSecond, true);
        if (cpuDrawn) {
            driver = std::make_unique<OverlayRender::FramePacedDriver>(cpuFramePeriodMs);
            driver->install();
        }
    }
    // Locals die in reverse order, so the store goes before the ports, view and theme it points
    // to. Keep the order of these declarations.
    ThemeStore theme(false);
    QQuickView view;
    QtOverlayWindow window(&view);
    QtDisplayGeometry displays;
    QtOverlayTextMeasurer measurer;
    BarrageStore::Ports ports;
    ports.window = &window;
    ports.display = &displays;
    ports.measurer = &measurer;
    ports.exitProcess = [](int code) { QCoreApplication::exit(code); };
    BarrageStore store(&theme, ports);
    // where the CPU draws, the band is painted in a window of its own rather than by the scene
    std::unique_ptr<BarrageBandWindow> band;
    if (cpuDrawn) {
        band = std::make_unique<BarrageBandWindow>(&store, cpuFramePeriodMs);
        window.setAbove(band.get());
    }
    // a compositing manager may come and go while the lyric runs
    window.setDesktopComposites(DesktopCompositor::present().value_or(true));
    QTimer composites;
    // No answer about the compositor counts as compositing, so the lyric is not hidden on a mere
    // doubt.
    QObject::connect(&composites, &QTimer::timeout, &store,
                     [&window] { window.setDesktopComposites(DesktopCompositor::present().value_or(true)); });
    composites.start(compositorCheckMs);
    // Deferred until exec runs, because an exit called before the loop starts would have no
    // effect. Capturing locals by reference works since run stays blocked in exec meanwhile.
    QTimer::singleShot(0, &store, [&] {
        detach(startOverlay(&theme, &store, &view, &window, band.get(), *port, secret), "overlay start");
    });
    // The lyric and its mask may both be hidden while the overlay runs on, so the loop ends
    // through QCoreApplication::exit instead.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const int rc = QCoreApplication::exec();
    view.setSource(QUrl()); // the view lets go of the store before the store goes
    band.reset();
    return rc;
}
