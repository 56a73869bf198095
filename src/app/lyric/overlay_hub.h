#pragma once

#include "store/lyric/barrage_overlay.h"
#include "store/lyric/barrage_port.h"
#include "store/lyric/lyric_ports.h"

#include <QPointer>
#include <QQuickWindow>

#include <memory>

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
    // The main window whose view size goes out as the screen information.
    void setWindow(QQuickWindow *window) { m_window = window; }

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
    QPointer<ThemeStore> m_theme;
    QPointer<PlaylistStore> m_playlists;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<IOverlayProcess> m_process;
    std::unique_ptr<WvnBarrageOverlay> m_controller;
};
