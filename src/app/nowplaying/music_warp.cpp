/*
 * Joins the parts of the now-playing page and holds what needs more than one of them. The
 * constructor builds the parts over the stores it is given, then connectStores links store signals
 * to the queue, the pager and the chrome and copies in the present state. A key goes from m_keys
 * to keyDown, which picks an action and hands it to run; run then calls a part, a store, the
 * player or the navigator. A missing store or player turns the action that needs it into a no-op.
 * disconnectStores has to run while the stores still live, since it cuts the links and stops the
 * parts' timers.
 */
#include "app/nowplaying/music_warp.h"

#include "app/nowplaying/music_warp_lyric.h"
#include "app/nowplaying/music_warp_middleware.h"
#include "app/nowplaying/music_warp_queue.h"
#include "app/shell/qml_singletons.h"
#include "manager/audio_player.h"
#include "quillon/componets/global/scale.h"
#include "quillon/util/async.h"
#include "store/lyric/lyric_line_tracker.h"
#include "store/lyric/lyric_store.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"
#include "store/shell/theme_store.h"

#include <QQmlEngine>

#include <cmath>

namespace {
double queueViewWidth(const ThemeStore *theme)
{
    // Without a theme store the width falls back to the window width of the global scale.
    return theme ? theme->viewWidth() : MyScale::get().windowWidth();
}
} // namespace

MusicWarp *MusicWarp::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::instanceFor<MusicWarp>(engine, "MusicWarpState");
}

void MusicWarp::provideTo(QQmlEngine *engine)
{
    QmlSingletons::provide(engine, "MusicWarpState", this);
}

// The parts are made in the order the header declares them. The queue's lock check reads m_chrome
// through `this`, so m_chrome has to stay declared before m_queue. The queue and the lyric page
// are children of this object, which deletes them.
MusicWarp::MusicWarp(const AppStores &stores, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_chrome(stores.setting)
    , m_keys([this](int key, Qt::KeyboardModifiers modifiers) { return keyDown(key, modifiers); })
    , m_cover(stores.audio, stores.setting, stores.theme, stores.lyric)
    , m_controls(stores.audio, stores.playlist)
    , m_queue(new MusicWarpQueue({stores.playlist, [this] { return m_chrome.isLockTap(); }},
                                 queueViewWidth(stores.theme), this))
    , m_lyric(new MusicWarpLyricPage(stores.lyric, stores.theme, stores.playlist, stores.user, this))
{
    // The pager's signals are passed on as this object's own, so views can bind to the page
    // without reaching the pager.
    connect(&m_pager, &MusicWarpPager::currentIndexChanged, this, &MusicWarp::currentIndexChanged);
    connect(&m_pager, &MusicWarpPager::movePager, this, &MusicWarp::movePager);
    // pictures of a sub-page other than the cover ("3", or "3,edit": the queue in edit mode)
    if (!qEnvironmentVariableIsEmpty("WAVENEST_SHOT")) {
        // An unset variable still splits into one empty string, so first() is valid; toInt then
        // fails and the pager keeps its index.
        const QStringList shot = qEnvironmentVariable("WAVENEST_SHOT_WARP").split(u',');
        bool ok = false;
        if (const int index = shot.first().toInt(&ok); ok)
            m_pager.presetIndex(index);
        if (shot.contains(QStringLiteral("edit")))
            m_queue->openEditOnceFilled();
    }
    // Comes last because it calls into the queue, the chrome and the pager at once, not only when
    // a signal arrives.
    connectStores();
}

MusicWarp::~MusicWarp() = default;

// ---------------------------------------------------------------- keys

bool MusicWarp::keyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // The key joins the held set before the lookup, since keyAction decides from that set and has
    // to see the key now going down.
    m_keys.press(key);
    const MusicWarpKey_e action
        = MusicWarpKeys::keyAction(m_keys.held(), modifiers.testFlag(Qt::ControlModifier), m_cover.isVideo());
    run(action);
    // A key that maps to an action counts as taken even if run found no store to act on.
    return action != MusicWarpKey_e::None;
}

void MusicWarp::run(MusicWarpKey_e action)
{
    AudioStore *audio = m_stores.audio;
    WvnAudioPlayer_c *p = audio ? audio->player : nullptr;
    // Seconds become whole milliseconds, cut toward zero: a step of 1.2345 s gives 1234. It reads
    // `audio` unchecked, so call it only where `p` is set, which implies `audio` is too.
    const auto stepMs = [audio] { return qint64(std::trunc(audio->forwordRewindStep.value() * 1000)); };
    switch (action) {
    case MusicWarpKey_e::None:
        return;
    case MusicWarpKey_e::PagePrev:
        m_pager.step(-1);
        return;
    case MusicWarpKey_e::PageNext:
        m_pager.step(1);
        return;
    case MusicWarpKey_e::SeekBack:
        if (p)
            detach(p->shiftCurrent(-stepMs()), "MusicWarp.seek");
        return;
    case MusicWarpKey_e::SeekForward:
        if (p)
            detach(p->shiftCurrent(stepMs()), "MusicWarp.seek");
        return;
    case MusicWarpKey_e::PlayOrPause:
        m_controls.playOrPause();
        return;
    case MusicWarpKey_e::PrevSong:
        m_controls.prevSong();
        return;
    case MusicWarpKey_e::NextSong:
        m_controls.nextSong();
        return;
    case MusicWarpKey_e::ShiftImmersion:
        if (SettingStore *s = m_stores.setting)
            detach(s->shiftImmersionModel(), "MusicWarp.shiftImmersionModel");
        return;
    case MusicWarpKey_e::Back:
        back();
        return;
    case MusicWarpKey_e::SwitchTheme:
        if (ThemeStore *theme = m_stores.theme)
            detach(theme->isNight() ? theme->useLight() : theme->useNight(), "MusicWarp.switchTheme");
        return;
    case MusicWarpKey_e::FullScreenVideo:
        // The same route as FullScreenVideo::routeName, written out here; the two have to change
        // together.
        if (m_stores.navigator)
            m_stores.navigator->open(QStringLiteral("/musicWarp/fullScreenVideo"));
        return;
    }
}

// ---------------------------------------------------------------- what joins the parts

void MusicWarp::swipeEnded(double velocity)
{
    if (m_chrome.isLockTap())
        return;
    // Only the sign counts: below zero goes to the previous song, above zero to the next, and zero
    // leaves the song alone.
    const int a = MusicWarpCover::swipeAction(velocity);
    if (a < 0)
        m_controls.prevSong();
    else if (a > 0)
        m_controls.nextSong();
}

void MusicWarp::back()
{
    if (m_stores.navigator)
        m_stores.navigator->back();
}

QCoro::Task<> MusicWarp::loadWeatherChoice()
{
    // Nothing is awaited, so the weather type has been set by the time the caller gets the task.
    if (ThemeStore *t = m_stores.theme)
        t->setWeatherType();
    co_return;
}

// ---------------------------------------------------------------- the stores

void MusicWarp::connectStores()
{
    // Dropping old links first keeps a second call from connecting every signal twice.
    disconnectStores();
    const auto queue = [this] {
        const PlaylistStore *p = m_stores.playlist;
        m_queue->queueChanged(p ? p->slist() : PlaylistEntity_c());
    };
    if (PlaylistStore *p = m_stores.playlist) {
        m_storeLinks << connect(p, &PlaylistStore::ssongChanged, m_queue, &MusicWarpQueue::songChanged);
        m_storeLinks << connect(p, &PlaylistStore::slistChanged, this, queue);
        // slistChanged reports only later changes, so the queue already there is pushed once by
        // hand.
        queue();
    }
    if (AudioStore *a = m_stores.audio) {
        m_storeLinks << connect(a, &AudioStore::iconShowTypeChanged, this,
                                [] { MuiscWarpMiddleware_c::shared()->coverKindChanged(); });
        if (a->player)
            m_storeLinks << connect(a->player, &WvnAudioPlayer_c::stateChanged, this,
                                    [this] { m_chrome.setPaused(!m_controls.isPlaying()); });
        // without a player nothing is paused: the controls hide as the pointer says
        m_chrome.setPaused(!m_controls.isPlaying());
    }
    if (ThemeStore *t = m_stores.theme) {
        m_pager.rememberLayout();
        m_storeLinks << connect(t, &MyThemeStoreBase::viewChanged, &m_pager, &MusicWarpPager::layoutChanged);
    }
}

void MusicWarp::disconnectStores()
{
    for (const auto &c : std::as_const(m_storeLinks))
        disconnect(c);
    m_storeLinks.clear();
    // nothing of the stores that go is read after: a pending scroll or hide is dropped
    m_queue->stopTimers();
    m_chrome.stopTimers();
    m_controls.stopTimers();
}

#include "music_warp.moc"
