#pragma once

#include "store/lyric/barrage_overlay.h"
#include "store/lyric/barrage_port.h"
#include "store/lyric/lyric_ports.h"

#include <QPointer>
#include <QQuickWindow>

#include <functional>
#include <memory>

class LyricLineTracker;
class ThemeStore;
class PlaylistStore;

// The desktop lyric's controller as the stores reach it: the lyric tracking's and the
// theme's port, the playback and window notices' port, and the switch of the drawer,
// the tray and the automated tasks. The application root makes one and installs it.
class WvnOverlayHub final : public ILyricOverlayPort, public IBarragePort {
public:
    WvnOverlayHub(ThemeStore *theme, PlaylistStore *playlists, std::unique_ptr<IOverlayProcess> process = nullptr);
    ~WvnOverlayHub() override;

    WvnBarrageOverlay &controller() { return *m_controller; }
    // The main window whose view size goes out as the screen information, and whose
    // hiding (to the tray) or minimising shows the lyric again.
    void setWindow(QQuickWindow *window);

    // What the lyric's state is read from; the application root installs them.
    QPointer<LyricLineTracker> tracker;
    std::function<bool()> isPlaying;
    std::function<QString()> currentRoute; // the route in front; the route table's without one

    // The main window came into sight (shown, restored) or left it (hidden, minimised).
    void mainWindowShown(bool shown);
    // The lyric's visible flag: off only while the now-playing page is in sight and the
    // desktop kind asks to hide there.
    bool overlayVisible() const;

    // ILyricOverlayPort
    bool isShowOverlay() const override;
    CantrelOverlayType_e lyricOverlayType() const override;
    double styleOffsetTime(CantrelOverlayType_e style) const override;
    void outData(BarrageMsg_c message) override;
    // IBarragePort
    void outData(BarrageMsg_c message, bool isMust) override;
    void sendDesktopAppendInfo() override;

    // Closes the overlay when it is on, shows it when it is off.
    QCoro::Task<> toggle();
    // "-- name•artist"
    static QString appendText(const QString &name, const QString &artist);

private:
    void sendState();
    QPointer<ThemeStore> m_theme;
    QPointer<PlaylistStore> m_playlists;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<IOverlayProcess> m_process;
    std::unique_ptr<WvnBarrageOverlay> m_controller;
    QMetaObject::Connection m_windowWatch;
    bool m_windowShown = true;
};
