#pragma once

#include "quillon/manager/route.h"
#include "quillon/store/store.h"
#include "quillon/util/clock.h"
#include "store/playback/audio_settings.h"

#include <QString>

#include <memory>
#include <optional>

// What the now-playing route's middleware reads and moves around the page. The root
// installs the stores' form; tests record the calls.
class IMusicWarpWorld {
public:
    virtual ~IMusicWarpWorld() = default;
    // none without a navigation context (no window yet)
    virtual std::optional<bool> isColumnLayout() const = 0;
    virtual bool isLandscape() const = 0;
    virtual bool isPortrait() const = 0;
    virtual void setShowSimpleLyric(bool show) = 0;
    virtual void setIsHideMax(bool hidden) = 0;
    virtual void msgHide() = 0;
    virtual void msgShow() = 0;
    virtual bool overlayShown() const = 0;
    // the desktop lyric is of kind Desktop and its style asks to hide over this page
    virtual bool overlayHidesHere() const = 0;
    // {cmd 1007, content show}: hides or shows the overlay's window without closing it
    virtual void sendOverlayVisible(bool show) = 0;
    virtual void resetAudioWave() = 0;
    virtual void disposePageCtrl() = 0;
    virtual int routeAnimatedDurationMs() const = 0;
    virtual MyIconShowType_e coverKind() const = 0;
    virtual MyAutoFullScreen_e autoFullScreen() const = 0;
    virtual MyImmersionModel_e immersion() const = 0;
    virtual int currentIndex() const = 0;
    virtual QString currentRoute() const = 0;
    virtual void back() = 0;
    virtual void openFullScreenVideo() = 0;
};

enum class MusicWarpCoverAct_e { None, Back, OpenVideo };

// The middleware of "/musicWarp": on entering, the main page's own lyric block and the
// running-task panel step aside, the controls get their first state and a worker
// follows the cover kind (a video cover may open the full-screen video); leaving undoes it.
class MuiscWarpMiddleware_c : public MyRouteMiddleware {
public:
    static constexpr qint64 asideDelayMs = 300;
    static constexpr qint64 coverWaitMs = 400;
    static constexpr int overlayVisibleCmd = 1007;

    explicit MuiscWarpMiddleware_c(IMusicWarpWorld *world = nullptr);
    ~MuiscWarpMiddleware_c() override;

    // The one of the route table; the root gives it the world.
    static const std::shared_ptr<MuiscWarpMiddleware_c> &shared();
    void setWorld(IMusicWarpWorld *world) { m_world = world; }

    std::optional<QString> redirect(const QString &route) override;
    void onPageDisposed(const QString &route) override;
    // The audio store's cover kind changed; acted on only while the page exists.
    void coverKindChanged();

    // the page finished opening and is not yet gone; the music animation runs only then
    static bool isMusicWarpOpen();

    static MusicWarpCoverAct_e coverAction(MyIconShowType_e kind, bool onFullScreenVideo, bool landscape,
                                           bool portrait, int currentIndex, MyAutoFullScreen_e mode,
                                           MyImmersionModel_e immersion);

private:
    void actOnCoverKind();
    IMusicWarpWorld *m_world;
    bool m_worker = false;
    ClockTimer m_coverWait;
    ClockTimer m_asideTimer;
    ClockTimer m_openTimer;
};
