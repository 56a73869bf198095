/*
 * Connects the lyric overlay's controller to the theme, the playlists and the main window. The
 * constructor fills the controller's feed with callbacks that read those at call time, and
 * messages go out through outData. Window visibility and the current route together decide whether
 * the overlay may show, and sendState sends the whole state again. The controller uses the process
 * by raw pointer, so it has to be destroyed first.
 */
#include "app/lyric/overlay_hub.h"

#include "app/shell/route_table.h"
#include "store/lyric/lyric_line_tracker.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/theme_store.h"

// Without a given process a QProcessOverlay is made. m_controller is built from m_process, so
// m_process must be declared before it.
WvnOverlayHub::WvnOverlayHub(ThemeStore *theme, PlaylistStore *playlists, std::unique_ptr<IOverlayProcess> process)
    : m_theme(theme)
    , m_playlists(playlists)
    , m_process(process ? std::move(process) : std::make_unique<QProcessOverlay>())
    , m_controller(std::make_unique<WvnBarrageOverlay>(m_process.get()))
{
    WvnBarrageOverlay::Feed &f = m_controller->feed;
    // Measures the main window, longer side first: 1080 by 1920 gives 1920 and 1080. With no
    // window both are -1, the size of a default QSizeF.
    f.screenInfo = [this] {
        const QSizeF s = m_window ? QSizeF(m_window->size()) : QSizeF();
        Json j = Json::object();
        j["deviceMaxLine"] = double(std::max(s.width(), s.height()));
        j["deviceMinLine"] = double(std::min(s.width(), s.height()));
        return j;
    };
    f.initData = [this] { return m_theme ? m_theme->getBarrageInitData() : Json(); };
    // the screen mask's settings belong to the plug-ins, whose wiring replaces this
    f.screenMask = [] { return Json(); };
    f.isDesktopKind = [this] { return lyricOverlayType() == CantrelOverlayType_e::Desktop; };
    f.appendInfo = [this]() -> std::optional<QString> {
        const auto song = m_playlists ? m_playlists->currentSong() : nullptr;
        if (!song)
            return std::nullopt;
        return appendText(song->name, song->artist);
    };
    f.sendState = [this] { sendState(); };
}

// The first visibility is stored without a message; only later changes reach mainWindowShown. A
// null window leaves the last known state.
void WvnOverlayHub::setWindow(QQuickWindow *window)
{
    QObject::disconnect(m_windowWatch);
    m_window = window;
    if (!window)
        return;
    const auto inSight = [](QWindow::Visibility v) { return v != QWindow::Hidden && v != QWindow::Minimized; };
    m_windowShown = inSight(window->visibility());
    // The window is the connection's context, so Qt drops it with the window but not with the hub;
    // the destructor therefore disconnects it.
    m_windowWatch = QObject::connect(window, &QWindow::visibilityChanged, window,
                                     [this, inSight](QWindow::Visibility v) { mainWindowShown(inSight(v)); });
}

void WvnOverlayHub::mainWindowShown(bool shown)
{
    if (shown == m_windowShown)
        return;
    m_windowShown = shown;
    // hidden or minimised over the now-playing page, nothing else would show the lyric again
    if (m_controller->isShow())
        outData(BarrageMsg_c{BarrageMsg_c::cmdVisible, Json(overlayVisible())});
}

// Hidden only when all conditions hold: desktop type, the hide option on, the window in sight and
// the route "/musicWarp". Minimising the window on that page thus makes the overlay visible again.
bool WvnOverlayHub::overlayVisible() const
{
    const QString route = currentRoute ? currentRoute() : WvnRoute_c::currentRoute();
    const bool hidesThere = m_theme && m_theme->lyricOverlayType.value() == CantrelOverlayType_e::Desktop
                            && m_theme->lyricDesktopStyle->hideWhenInMusicWarp;
    return !(m_windowShown && hidesThere && route == QStringLiteral("/musicWarp"));
}

// The tracker and the isPlaying callback are optional; without the callback the overlay is told
// that nothing plays.
void WvnOverlayHub::sendState()
{
    if (tracker)
        tracker->resendToOverlay();
    outData(BarrageMsg_c{BarrageMsg_c::cmdPlaying, Json(isPlaying && isPlaying())});
    outData(BarrageMsg_c{BarrageMsg_c::cmdVisible, Json(overlayVisible())});
    outData(BarrageMsg_c{BarrageMsg_c::cmdTaskbar, Json(m_windowShown)});
}

WvnOverlayHub::~WvnOverlayHub()
{
    QObject::disconnect(m_windowWatch);
    // the controller goes before the process it watches
    m_controller.reset();
}

QString WvnOverlayHub::appendText(const QString &name, const QString &artist)
{
    return QStringLiteral("-- ") + name + QStringLiteral("•") + artist;
}

bool WvnOverlayHub::isShowOverlay() const
{
    return m_controller->isShow();
}

CantrelOverlayType_e WvnOverlayHub::lyricOverlayType() const
{
    return m_theme ? m_theme->lyricOverlayType.value() : CantrelOverlayType_e::Barrage;
}

double WvnOverlayHub::styleOffsetTime(CantrelOverlayType_e style) const
{
    return m_theme ? m_theme->lyricStyleOffsetTime(style) : 0.0;
}

void WvnOverlayHub::outData(BarrageMsg_c message)
{
    m_controller->outData(message);
}

void WvnOverlayHub::outData(BarrageMsg_c message, bool)
{
    m_controller->outData(message);
}

void WvnOverlayHub::sendDesktopAppendInfo()
{
    m_controller->sendDesktopAppendInfo();
}

// The direction is chosen once, from the state at the call, and the task ends only after the close
// or show has finished.
QCoro::Task<> WvnOverlayHub::toggle()
{
    if (m_controller->isShow()) {
        auto closing = m_controller->close();
        co_await closing;
    } else {
        auto showing = m_controller->show();
        co_await showing;
    }
}
