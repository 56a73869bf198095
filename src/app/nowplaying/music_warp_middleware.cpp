/*
 * Moves the surrounding app aside when the now-playing route opens and puts it back when the page
 * goes. redirect() sets the entry state and starts two timers, one for the message panel and
 * overlay, one for the open flag; onPageDisposed() reverses this and cancels what still waits on
 * the page. In between, m_worker lets cover kind changes pass through a short wait to
 * coverAction(), whose verdict actOnCoverKind() carries out.
 */
#include "app/nowplaying/music_warp_middleware.h"

namespace {
bool g_isMusicWarpOpen = false;
}

MuiscWarpMiddleware_c::MuiscWarpMiddleware_c(IMusicWarpWorld *world) : m_world(world) {}

MuiscWarpMiddleware_c::~MuiscWarpMiddleware_c() = default;

const std::shared_ptr<MuiscWarpMiddleware_c> &MuiscWarpMiddleware_c::shared()
{
    static const auto one = std::make_shared<MuiscWarpMiddleware_c>();
    return one;
}

bool MuiscWarpMiddleware_c::isMusicWarpOpen()
{
    return g_isMusicWarpOpen;
}

std::optional<QString> MuiscWarpMiddleware_c::redirect(const QString &)
{
    // Entering goes ahead with or without a world; without one, nothing is prepared and the flag
    // stays down.
    if (!m_world)
        return std::nullopt;
    const bool column = m_world->isColumnLayout().value_or(false);
    m_world->setShowSimpleLyric(false);
    m_world->setIsHideMax(column);
    m_asideTimer.start(asideDelayMs, [this] {
        m_world->msgHide();
        if (m_world->overlayShown() && m_world->overlayHidesHere())
            m_world->sendOverlayVisible(false);
    });
    m_worker = true;
    m_world->resetAudioWave();
    m_openTimer.start(m_world->routeAnimatedDurationMs(), [] { g_isMusicWarpOpen = true; });
    return std::nullopt;
}

void MuiscWarpMiddleware_c::onPageDisposed(const QString &)
{
    g_isMusicWarpOpen = false;
    // A page left during its opening animation must not be marked open afterwards, so the pending
    // start is dropped, even without a world.
    m_openTimer.cancel();
    if (!m_world)
        return;
    // Whether the overlay is shown is read when the delay ends, not when the page goes.
    m_asideTimer.start(asideDelayMs, [this] {
        m_world->msgShow();
        if (m_world->overlayShown())
            m_world->sendOverlayVisible(true);
    });
    m_worker = false;
    m_coverWait.cancel();
    m_world->disposePageCtrl();
    m_world->setShowSimpleLyric(true);
}

void MuiscWarpMiddleware_c::coverKindChanged()
{
    if (!m_worker || m_coverWait.isActive())
        return;
    // a flicker of kinds inside the wait acts once, on the kind that holds at its end
    m_coverWait.start(coverWaitMs, [this] { actOnCoverKind(); });
}

void MuiscWarpMiddleware_c::actOnCoverKind()
{
    if (!m_worker || !m_world)
        return;
    const auto act = coverAction(m_world->coverKind(),
        m_world->currentRoute() == QStringLiteral("/musicWarp/fullScreenVideo"), m_world->isLandscape(),
        m_world->isPortrait(), m_world->currentIndex(), m_world->autoFullScreen(), m_world->immersion());
    if (act == MusicWarpCoverAct_e::Back)
        m_world->back();
    else if (act == MusicWarpCoverAct_e::OpenVideo)
        m_world->openFullScreenVideo();
}

// A video cover in portrait at index 2 with immersion enabled opens under OnlyVFullScreen but
// gives None under OnlyHFullScreen. At another index it needs landscape. On the video page itself
// only a Photo cover acts, by going back.
MusicWarpCoverAct_e MuiscWarpMiddleware_c::coverAction(MyIconShowType_e kind, bool onFullScreenVideo, bool landscape,
    bool portrait, int currentIndex, MyAutoFullScreen_e mode, MyImmersionModel_e immersion)
{
    if (onFullScreenVideo)
        return kind == MyIconShowType_e::Photo ? MusicWarpCoverAct_e::Back : MusicWarpCoverAct_e::None;
    if (kind != MyIconShowType_e::Video || !(landscape || currentIndex == 2))
        return MusicWarpCoverAct_e::None;
    const bool immersive = immersion == MyImmersionModel_e::Enable;
    bool open = false;
    switch (mode) {
    case MyAutoFullScreen_e::Never:
        break;
    case MyAutoFullScreen_e::AwalyWhenFullScreen:
        open = immersive;
        break;
    case MyAutoFullScreen_e::OnlyHFullScreen:
        open = immersive && landscape;
        break;
    case MyAutoFullScreen_e::OnlyVFullScreen:
        open = immersive && portrait;
        break;
    }
    return open ? MusicWarpCoverAct_e::OpenVideo : MusicWarpCoverAct_e::None;
}
