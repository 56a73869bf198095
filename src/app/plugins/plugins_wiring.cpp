/*
 * Joins the plug-in store, the task runtime, the player, the queue and the views by filling in
 * their callback ports. Control flows both ways: tasks act through the works set here, and the
 * player reports its position and state back to the runtime. install() comes first;
 * afterPluginsLoaded() then reads the script switch, starts the runtime if it is on and keeps
 * following the switch. The destructor cuts the kept connections and clears the ports of the
 * player, the queue and the views.
 */
#include "app/plugins/plugins_wiring.h"

#include "app/nowplaying/playback_views.h"
#include "app/playlists/playlist_views.h"
#include "app/plugins/script_views.h"
#include "entity/barrage_msg.h"
#include "manager/audio_player.h"
#include "store/lyric/barrage_overlay.h"
#include "store/lyric/barrage_port.h"
#include "store/playback/audio_store.h"
#include "store/playback/audio_wave_controller.h"
#include "store/playlists/playlist_store.h"
#include "store/playlists/song_list.h"
#include "store/plugins/plugins_store.h"
#include "store/plugins/script_manager.h"
#include "store/shell/global_store.h"
#include "store/shell/theme_store.h"
#include "store/sources/src_store.h"
#include "store/user/user_store.h"

#include <QPointer>

namespace {

void sendOverlay(GlobalStore *global, qint64 cmd, Json content)
{
    // A message is dropped silently when there is no store or no barrage port, so callers need no
    // test of their own.
    if (!global || !global->barrage)
        return;
    BarrageMsg_c m;
    m.cmd = cmd;
    m.content = std::move(content);
    global->barrage->outData(std::move(m));
}

// The player's feed of the music animation and of the task runtime's position list.
class PluginPlayerPort final : public IPlayerPluginPort {
public:
    PluginPlayerPort(PluginsStore *plugins, WvnScriptManager *scripts)
        : m_plugins(plugins)
        , m_scripts(scripts)
    {
    }
    void setAudioWaveValue(double value) override
    {
        if (m_plugins && m_plugins->audioWaveController())
            m_plugins->audioWaveController()->setValue(value);
    }
    void notifyPlayPosition(qint64 ms) override
    {
        if (m_scripts)
            m_scripts->notifyPosition(ms);
    }
    bool isAudioWaveEnabled() const override { return m_plugins && m_plugins->enableAudioWave(); }

private:
    // Both are guarded: once the store or the runtime is gone, the player's calls do nothing and
    // the wave counts as disabled.
    QPointer<PluginsStore> m_plugins;
    QPointer<WvnScriptManager> m_scripts;
};

} // namespace

struct WvnPluginsWiring::Ports {
    // Owned here while the player keeps a bare pointer to it, so that pointer has to be cleared
    // before this object goes.
    std::unique_ptr<PluginPlayerPort> player;
    QList<QMetaObject::Connection> connections;
};

WvnPluginsWiring::WvnPluginsWiring(const AppStores &stores, WvnBarrageOverlay *overlay)
    : m_s(stores)
    , m_overlay(overlay)
    , m_ports(std::make_unique<Ports>())
{
}

WvnPluginsWiring::~WvnPluginsWiring()
{
    // These connections have the store or the runtime as their context, not this object, so they
    // would outlive it if they were not cut here.
    for (const auto &c : std::as_const(m_ports->connections))
        QObject::disconnect(c);
    // The ports of the player and the queue are cleared only while they still hold what was
    // installed here; one set by somebody else since then stays. The view ports below are reset
    // outright.
    if (m_s.audio && m_s.audio->player->ports().plugin == m_ports->player.get())
        m_s.audio->player->ports().plugin = nullptr;
    if (m_s.playlist && m_s.playlist->ports.scripts == m_s.scripts)
        m_s.playlist->ports.scripts = nullptr;
    WvnPlaylistViewPorts::get().showControlScript = nullptr;
    WvnPlaylistViewPorts::get().scriptPlugin = false;
    WvnSongListPorts::get().showSongScript = nullptr;
    WvnSongListPorts::get().scriptPlugin = false;
    WvnNowPlaying::get().setWaveController(nullptr);
}

void WvnPluginsWiring::install()
{
    // The plug-in store, the task runtime, the queue and the audio store with its player must
    // exist by now. The overlay and the global, source and user stores may be null.
    PluginsStore *plugins = m_s.plugins;
    WvnScriptManager *scripts = m_s.scripts;
    GlobalStore *global = m_s.global;
    plugins->ports.clearAudioWaveCache = [audio = QPointer<AudioStore>(m_s.audio)] {
        if (audio)
            audio->audioWaveCache.clearMemory();
    };
    plugins->ports.overlay = [global](qint64 cmd, Json content) { sendOverlay(global, cmd, std::move(content)); };
    // a starting desktop lyric gets the mask's settings held now (message 6), none when unloaded
    if (m_overlay)
        m_overlay->feed.screenMask = [plugins = QPointer<PluginsStore>(plugins)] {
            return plugins && plugins->screenMaskConfig ? plugins->screenMaskConfig->toJson() : Json();
        };
    m_ports->player = std::make_unique<PluginPlayerPort>(plugins, scripts);
    m_s.audio->player->ports().plugin = m_ports->player.get();
    // The controller can change while the application runs, so the view gets it again at each
    // signal. Its first value is handed over in afterPluginsLoaded().
    m_ports->connections << QObject::connect(plugins, &PluginsStore::audioWaveControllerChanged, plugins,
        [plugins] { WvnNowPlaying::get().setWaveController(plugins->audioWaveController()); });

    // the works
    WvnAudioPlayer_c *player = m_s.audio->player;
    PlaylistStore *queue = m_s.playlist;
    ThemeStore *theme = m_s.theme;
    ScriptWorkPorts &w = scripts->ports;
    // These works return at once: detach lets the coroutine run on its own, so a task's next work
    // does not wait for the one before.
    w.play = [player] { detach(player->resume(), "script.play"); };
    w.pause = [player] { detach(player->pause(), "script.pause"); };
    w.seek = [player](qint64 ms) { detach(player->setCurrent(ms), "script.seek"); };
    AudioStore *audio = m_s.audio;
    w.setVolume = [audio](double v) { detach(audio->setVolume(v, true), "script.setVolume"); };
    w.setSpeed = [audio](double v) { detach(audio->setSpeed(v), "script.setSpeed"); };
    w.next = [queue] { detach(queue->next_click(true, true), "script.next"); };
    w.prev = [queue] { detach(queue->prev_click(true), "script.prev"); };
    w.setPlayModel = [queue](int code) {
        using M = WvnAudioSettings::MyPlayModel_e;
        // Codes 2 and 3 pick Rand and Only, and any other value falls to Order: 1 and an unknown 7
        // both play in order.
        queue->setPlayModel(code == 2 ? M::Rand : code == 3 ? M::Only : M::Order);
    };
    w.isLightTheme = [theme] { return theme->isLight(); };
    w.isNightTheme = [theme] { return theme->isNight(); };
    w.useLight = [theme] { detach(theme->useLight(), "script.useLight"); };
    w.useNight = [theme] { detach(theme->useNight(), "script.useNight"); };
    w.overlayLyric = [global](QString text) {
        sendOverlay(global, 101, Json{{"id", -1}, {"content", JsonHelper::toStd(BarrageMsg_c::cutText(text))}});
    };
    // This work hands its task back, so the caller can wait for the cleaning to end, which the
    // detached works do not allow.
    w.cleanWhenExit = [src = QPointer<SrcStore>(m_s.src)]() -> QCoro::Task<> {
        if (!src)
            co_return;
        auto cleaning = src->cleanWhenExit();
        co_await cleaning;
    };
    w.closeApp = [] { MyGlobalStoreBase::closeApp(); };
    w.hideWindow = [] { GlobalStore::desktopHideWindow(); };
    w.currentList = [queue, user = QPointer<UserStore>(m_s.user)] {
        // The owner is worked out at call time, so a login or a change of list counts from the
        // next call on. Without a login there is no user id to compare.
        return ScriptListOwner_c::of(queue->slist(), user && user->isLogin() ? std::optional(user->uid()) : std::nullopt);
    };
    queue->ports.scripts = scripts;
    m_ports->connections << QObject::connect(player, &WvnAudioPlayer_c::stateChanged, scripts,
        [player, scripts] { scripts->notifyAudioState(player->state()); });
    // Started last, because a QCoro task begins to run inside the call and should find the ports
    // filled.
    detach(scripts->loadAllowed(), "WvnScriptManager.loadAllowed");
}

void WvnPluginsWiring::afterPluginsLoaded()
{
    PluginsStore *plugins = m_s.plugins;
    // Once this start has marked the runtime as started, the first follow() below finds it in step
    // with the switch and only sets the two menu flags.
    if (plugins->enableScript())
        m_s.scripts->initDo();
    // the runtime and the task entries of the list menus follow the switch: installed, the
    // playing song's and list's tasks run at once; removed, none runs any more
    const auto follow = [plugins, scripts = QPointer<WvnScriptManager>(m_s.scripts),
                         queue = QPointer<PlaylistStore>(m_s.playlist)] {
        const bool on = plugins->enableScript();
        WvnPlaylistViewPorts::get().scriptPlugin = on;
        WvnSongListPorts::get().scriptPlugin = on;
        // flagsChanged does not say which flag changed. Comparing the switch with the runtime's
        // state keeps a running runtime from being started a second time.
        if (!scripts || on == scripts->isStarted())
            return;
        if (!on) {
            scripts->stop();
            return;
        }
        // The start comes before the rebinding, so that the queue binds its tasks to a runtime
        // that is already started.
        scripts->initDo();
        if (queue)
            queue->queue().rebindTasks();
    };
    follow();
    m_ports->connections << QObject::connect(plugins, &PluginsStore::flagsChanged, plugins, follow);
    // The stores are captured as a copy because the callback is kept in a global port and runs
    // long after this function has returned.
    WvnPlaylistViewPorts::get().showControlScript = [s = m_s](ScriptEntity_c tasks, PlaylistEntity_c list) {
        return WvnScriptSheet::showForPlaylist(s, std::move(tasks), std::move(list));
    };
    WvnSongListPorts::get().showSongScript = [s = m_s](ScriptEntity_c tasks) {
        return WvnScriptSheet::showForSong(s, std::move(tasks));
    };
    // Hands over the controller as it stands, null included; later changes come through the signal
    // connected in install().
    WvnNowPlaying::get().setWaveController(plugins->audioWaveController());
}
