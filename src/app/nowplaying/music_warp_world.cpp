/*
 * Lets the now-playing middleware ask about and act on the app through one interface, answered by
 * the page, the stores and the navigator. The stores and the navigator may be missing: a command
 * to a missing one does nothing, and a question gets a fixed fallback. MusicWarp::makeWorld()
 * builds the world over the page itself.
 */
#include "app/nowplaying/music_warp.h"

#include "app/nowplaying/music_warp_middleware.h"
#include "quillon/manager/route.h"
#include "store/lyric/lyric_store.h"
#include "store/playback/audio_store.h"
#include "store/shell/msg_store.h"
#include "store/shell/setting_store.h"
#include "store/shell/theme_store.h"

// The now-playing middleware's world over the stores, the navigator and the page.

namespace {
// The middleware's world: the stores, the navigator and this page.
class MusicWarpWorld final : public IMusicWarpWorld {
public:
    MusicWarpWorld(MusicWarp &page, const AppStores &stores)
        : m_page(page)
        , m_stores(stores)
    {
    }
    std::optional<bool> isColumnLayout() const override
    {
        // Without a theme store the layout is unknown, not a row: this gives nullopt, and
        // isLandscape() and isPortrait() are then both false.
        if (!MyGlobalStoreBase::hasTheme_s())
            return std::nullopt;
        return m_page.isColumnLayout();
    }
    bool isLandscape() const override { return MyGlobalStoreBase::hasTheme_s() && !m_page.isColumnLayout(); }
    bool isPortrait() const override { return MyGlobalStoreBase::hasTheme_s() && m_page.isColumnLayout(); }
    // the main page draws no lyric block of its own yet
    void setShowSimpleLyric(bool) override {}
    void setIsHideMax(bool hidden) override { m_page.chrome()->setIsHideMax(hidden); }
    void msgHide() override
    {
        if (MsgStore *m = m_stores.msg)
            m->hide();
    }
    void msgShow() override
    {
        if (MsgStore *m = m_stores.msg)
            m->show();
    }
    ILyricOverlayPort *overlay() const
    {
        LyricStore *l = m_stores.lyric;
        // Null has two causes, no lyric store or a tracker with no overlay set, so each caller
        // tests the result before using it.
        return l ? l->tracker().overlay : nullptr;
    }
    bool overlayShown() const override { return overlay() && overlay()->isShowOverlay(); }
    bool overlayHidesHere() const override
    {
        // Hiding needs all of it: an overlay, of the Desktop type, and a theme store whose desktop
        // lyric style asks for it.
        const ThemeStore *t = m_stores.theme;
        return overlay() && overlay()->lyricOverlayType() == CantrelOverlayType_e::Desktop && t
            && t->lyricDesktopStyle.value().hideWhenInMusicWarp;
    }
    void sendOverlayVisible(bool show) override
    {
        if (ILyricOverlayPort *o = overlay())
            o->outData(BarrageMsg_c{MuiscWarpMiddleware_c::overlayVisibleCmd, Json(show)});
    }
    // the music animation's level starts from rest on each opening
    void resetAudioWave() override {}
    void disposePageCtrl() override {}
    int routeAnimatedDurationMs() const override
    {
        // the layout's opening transition: 1 s in the row layout at animation level Medium or more
        const SettingStore *s = m_stores.setting;
        // A missing setting store counts as Medium. The comparison relies on the enum's values
        // rising with the level; a column layout gets 400 ms at any level.
        const bool medium = !s || int(s->animatedLevelRow.value()) >= int(MyAnimatedLevel_e::Medium);
        return !m_page.isColumnLayout() && medium ? 1000 : 400;
    }
    MyIconShowType_e coverKind() const override
    {
        const AudioStore *a = m_stores.audio;
        return a ? a->iconShowType() : MyIconShowType_e::Photo;
    }
    MyAutoFullScreen_e autoFullScreen() const override
    {
        const AudioStore *a = m_stores.audio;
        return a ? a->autoFullScreen.value() : MyAutoFullScreen_e::Never;
    }
    MyImmersionModel_e immersion() const override { return m_page.chrome()->immersion(); }
    int currentIndex() const override { return m_page.currentIndex(); }
    QString currentRoute() const override
    {
        return m_stores.navigator ? m_stores.navigator->currentRoute() : QString();
    }
    void back() override
    {
        if (m_stores.navigator)
            m_stores.navigator->back();
    }
    void openFullScreenVideo() override
    {
        // The path has to match the one registered in nowplayingRoutes().
        if (m_stores.navigator)
            m_stores.navigator->open(QStringLiteral("/musicWarp/fullScreenVideo"));
    }

private:
    // Held by reference, so the world must not be used after the page is gone.
    MusicWarp &m_page;
    // A copy taken at construction: a store put into the page's own set later is not seen here.
    const AppStores m_stores;
};
} // namespace

std::unique_ptr<IMusicWarpWorld> MusicWarp::makeWorld()
{
    return std::make_unique<MusicWarpWorld>(*this, m_stores);
}
