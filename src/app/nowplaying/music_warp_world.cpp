#include "app/nowplaying/music_warp.h"

#include "app/nowplaying/music_warp_middleware.h"
#include "app/shell/route_table.h"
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
    std::optional<bool> isColumnLayout() const override
    {
        if (!MyGlobalStoreBase::hasTheme_s())
            return std::nullopt;
        return MusicWarp::get().isColumnLayout();
    }
    bool isLandscape() const override { return MyGlobalStoreBase::hasTheme_s() && !MusicWarp::get().isColumnLayout(); }
    bool isPortrait() const override { return MyGlobalStoreBase::hasTheme_s() && MusicWarp::get().isColumnLayout(); }
    // the main page draws no lyric block of its own yet
    void setShowSimpleLyric(bool) override {}
    void setIsHideMax(bool hidden) override { MusicWarp::get().setIsHideMax(hidden); }
    void msgHide() override
    {
        if (MsgStore *m = MsgStore::to())
            m->hide();
    }
    void msgShow() override
    {
        if (MsgStore *m = MsgStore::to())
            m->show();
    }
    ILyricOverlayPort *overlay() const
    {
        LyricStore *l = LyricStore::to();
        return l ? l->tracker().overlay : nullptr;
    }
    bool overlayShown() const override { return overlay() && overlay()->isShowOverlay(); }
    bool overlayHidesHere() const override
    {
        const ThemeStore *t = ThemeStore::to();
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
        const SettingStore *s = SettingStore::to();
        const bool medium = !s || int(s->animatedLevelRow.value()) >= int(MyAnimatedLevel_e::Medium);
        return !MusicWarp::get().isColumnLayout() && medium ? 1000 : 400;
    }
    MyIconShowType_e coverKind() const override
    {
        const AudioStore *a = AudioStore::to();
        return a ? a->iconShowType() : MyIconShowType_e::Photo;
    }
    MyAutoFullScreen_e autoFullScreen() const override
    {
        const AudioStore *a = AudioStore::to();
        return a ? a->autoFullScreen.value() : MyAutoFullScreen_e::Never;
    }
    MyImmersionModel_e immersion() const override { return MusicWarp::get().immersion(); }
    int currentIndex() const override { return MusicWarp::get().currentIndex(); }
    QString currentRoute() const override { return WvnRoute_c::currentRoute(); }
    void back() override { WvnRoute_c::back(); }
    void openFullScreenVideo() override { WvnRoute_c::to().open(QStringLiteral("/musicWarp/fullScreenVideo")); }
};
} // namespace

std::unique_ptr<IMusicWarpWorld> MusicWarp::makeWorld()
{
    return std::make_unique<MusicWarpWorld>();
}
