/*
 * Gives the home page, the user block and the music page their state, taken from the application's
 * stores and turned into properties and taps for QML. Plug-in switches are read from the plug-in
 * store or the database and then filter a fixed table of tiles; a tap goes back by index to the
 * tile's route. The user block and the music page hold little data themselves: they relay store
 * signals, and the getters ask the stores afresh on each read. Stores and navigator are held
 * weakly and may be absent, in which case the user counts as a guest. Slow work runs as detached
 * coroutines, so no tap waits for it.
 */
#include "app/shell/home_pages.h"

#include "app/shell/qml_singletons.h"
#include "database/manager/database.h"
#include "database/sql/plugin.h"
#include "manager/audio_player.h"
#include "manager/view_str.h"
#include "quillon/componets/global/layout.h"
#include "quillon/manager/popup.h"
#include "quillon/store/store.h"
#include "quillon/util/async.h"
#include "quillon/util/settings_rows.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_store.h"
#include "store/plugins/plugins_store.h"
#include "store/user/user_store.h"

#include <QJSEngine>
#include <QJsonDocument>

// ---------------------------------------------------------------- plug-in switches

WvnPluginSwitches WvnPluginSwitches::fromRows(const QList<std::optional<QString>> &rowsByTag)
{
    // Tags count from 1 and the list from 0, so tag 3 is read at index 2. The bounds test comes
    // first, so a list of three rows simply gives false for tag 7.
    const auto on = [&rowsByTag](int tag) {
        if (tag < 1 || tag > rowsByTag.size() || !rowsByTag.at(tag - 1))
            return false;
        // a row whose descriptor cannot be read counts as not installed
        return QJsonDocument::fromJson(rowsByTag.at(tag - 1)->toUtf8()).isObject();
    };
    WvnPluginSwitches s;
    s.bili = on(1);
    s.musicCloud = on(2);
    s.webdav = on(3);
    s.screenMask = false; // its rows are never read
    s.audioEffect = on(6);
    s.aliDrive = on(7);
    s.audioWave = on(8);
    s.tavrinClock = on(9);
    s.baiduPan = on(10);
    return s;
}

// Tries the loaded store first, then the database, and falls back to all switches off. With the
// store loaded nothing is awaited, so the result is ready as soon as the call returns.
QCoro::Task<WvnPluginSwitches> WvnPluginSwitches::load()
{
    // the plug-in store's switches, once it has loaded the installed plug-ins
    if (const PluginsStore *p = PluginsStore::to(); p && p->isLoaded()) {
        WvnPluginSwitches s;
        s.bili = p->enableBili();
        s.musicCloud = p->enableMusicCloud();
        s.webdav = p->enableWebdav();
        s.screenMask = p->enableScreenMask();
        s.audioEffect = p->enableAudioEffect();
        s.aliDrive = p->enableAliDrive();
        s.audioWave = p->enableAudioWave();
        s.tavrinClock = p->enableTavrinClock();
        s.baiduPan = p->enableBaiduPan();
        co_return s;
    }
    if (!WvnDataBase::isOpen())
        co_return WvnPluginSwitches{};
    // fromRows() finds a row by its position, so the tags are asked for in order and without gaps,
    // even 5, which has no switch.
    auto reading = WvnDataBase::plugins().gets({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const auto rows = co_await reading;
    if (!rows)
        co_return WvnPluginSwitches{};
    // An absent row is kept as an empty place. If a missing tag 2 were skipped, the row of tag 3
    // would move to index 1 and switch on musicCloud instead of webdav.
    QList<std::optional<QString>> texts;
    for (const auto &row : *rows)
        texts << (row ? row->info.data : std::nullopt);
    co_return fromRows(texts);
}

// ---------------------------------------------------------------- the user block

WvnUserView::WvnUserView(const AppStores &stores, QObject *parent)
    : QObject(parent)
    , m_store(stores.user)
    , m_navigator(stores.navigator)
{
    // Both signals end in the one that all four properties name as NOTIFY, so a sign-in refreshes
    // name, id and picture together.
    if (m_store) {
        connect(m_store, &UserStore::isLoginChanged, this, &WvnUserView::changed);
        connect(m_store, &UserStore::userChanged, this, &WvnUserView::changed);
    }
}

WvnUserView *WvnUserView::create(QQmlEngine *engine, QJSEngine *)
{
    // The key has to match the one provideTo() registers under.
    return QmlSingletons::instanceFor<WvnUserView>(engine, "WvnUserView");
}

void WvnUserView::provideTo(QQmlEngine *engine)
{
    QmlSingletons::provide(engine, "WvnUserView", this);
}

UserStore *WvnUserView::store() const
{
    return m_store;
}

bool WvnUserView::isLogin() const
{
    return store() && store()->isLogin();
}

QString WvnUserView::title() const
{
    return isLogin() ? store()->name() : WvnViewStr_e::userName_default();
}

QString WvnUserView::subtitle() const
{
    return isLogin() ? QStringLiteral("UID: ") + QString::number(store()->uid()) : WvnViewStr_e::tip_clickToSignIn();
}

// Unlike the two texts this doesn't ask isLogin(): the store's own picture is used for a guest
// too, and the bundled one only when there is no store.
QUrl WvnUserView::iconUrl() const
{
    return store() ? store()->iconUrl() : QUrl(QStringLiteral("qrc:/assets/images/gravatar.png"));
}

void WvnUserView::openInfo() const
{
    // the user page's guard sends a guest to the login page; a page not built opens nothing
    const QString route = isLogin() ? QStringLiteral("/user/info") : QStringLiteral("/user/login");
    if (m_navigator && m_navigator->has(route))
        m_navigator->open(route);
}

// ---------------------------------------------------------------- the home page

HomePage::HomePage(MyRoute_c *navigator, UserStore *user, QObject *parent)
    : QObject(parent)
    , m_navigator(navigator)
    , m_user(user)
{
    // The tiles that depend on no switch are there at once; the others join when loadSwitches()
    // finishes.
    m_entries = entriesOf({});
    detach(loadSwitches(), "HomePage.loadSwitches");
    // a plug-in installed or removed shows or hides its tile at once
    connect(static_cast<MyRebuildNotifier *>(MyGlobalStoreBase::rebuildNotifier()), &MyRebuildNotifier::rebuild, this,
        [this] { detach(loadSwitches(), "HomePage.loadSwitches"); });
}

// The order of the table is the order of the grid. A tile needs both its switch and a page in the
// navigator, so a plug-in that is on but has no page yields no tile.
QList<HomeSrcEntry> HomePage::entriesFor(const WvnPluginSwitches &s, const MyRoute_c &navigator)
{
    // The entry's fourth value is needsSignIn; rows that leave it out get false and open for a
    // guest.
    struct Row {
        HomeSrcEntry entry;
        bool shown;
    };
    const Row rows[] = {
        {{QStringLiteral("本地歌曲"), QStringLiteral("song"), QStringLiteral("/songs/local")}, true},
        {{QStringLiteral("最近播放"), QStringLiteral("hourglass"), QStringLiteral("/song/history")}, true},
        {{WvnViewStr_e::lyric_btn_text(), QStringLiteral("lyric"), QStringLiteral("/lyrics")}, true},
        {{QStringLiteral("下载"), QStringLiteral("download"), QStringLiteral("/DownloadSrc")}, true},
        {{QStringLiteral("音效"), QStringLiteral("wave"), QStringLiteral("/plugins/audioEffect")}, s.audioEffect},
        {{QStringLiteral("音乐动效"), QStringLiteral("audioWave"), QStringLiteral("/plugins/audioWave")}, s.audioWave},
        {{QStringLiteral("bili设置"), QStringLiteral("bilibili"), QStringLiteral("/plugins/bilibiliSetting"), true}, s.bili},
        {{QStringLiteral("webdav"), QStringLiteral("cloud"), QStringLiteral("/webdav"), true}, s.webdav},
        {{QStringLiteral("音乐云盘"), QStringLiteral("cloud"), QStringLiteral("/plugins/cloud"), true}, s.musicCloud},
        {{QStringLiteral("阿里云盘"), QStringLiteral("cloud"), QStringLiteral("/plugins/aliDrive/setting"), true}, s.aliDrive},
        {{QStringLiteral("百度云盘"), QStringLiteral("cloud"), QStringLiteral("/plugins/baidupan/setting"), true}, s.baiduPan},
        {{QStringLiteral("屏幕遮罩"), QStringLiteral("screen"), QStringLiteral("/plugins/screenMask")}, s.screenMask},
        {{QStringLiteral("拟物时钟"), QStringLiteral("clock"), QStringLiteral("/plugins/tavrinClock")}, s.tavrinClock},
        {{QStringLiteral("插件"), QStringLiteral("block"), QStringLiteral("/plugins/manager")}, true},
    };
    QList<HomeSrcEntry> out;
    // an entry whose page is not built yet is left out
    for (const Row &r : rows)
        if (r.shown && navigator.has(r.entry.route))
            out << r.entry;
    return out;
}

// QML gets only what it draws. The list keeps the order of m_entries, because the index QML hands
// to tap() is looked up there.
QVariantList HomePage::entriesVariant() const
{
    QVariantList out;
    for (const HomeSrcEntry &e : m_entries)
        out << QVariantMap{{QStringLiteral("text"), e.text}, {QStringLiteral("picture"), e.picture}};
    return out;
}

// entriesFor() needs a real navigator to ask for routes, so once it is gone the grid is empty.
QList<HomeSrcEntry> HomePage::entriesOf(const WvnPluginSwitches &switches) const
{
    return m_navigator ? entriesFor(switches, *m_navigator) : QList<HomeSrcEntry>();
}

// Compares the resulting tiles, not the switches: a switch that changes no visible tile emits
// nothing and the grid isn't rebuilt.
void HomePage::setSwitches(const WvnPluginSwitches &switches)
{
    auto next = entriesOf(switches);
    if (next == m_entries)
        return;
    m_entries = std::move(next);
    emit entriesChanged();
}

QCoro::Task<> HomePage::loadSwitches()
{
    // The page may be destroyed while the load is suspended. This copy lives in the coroutine's
    // frame and expires with m_alive, so it can be tested after the wait without touching the
    // page.
    const std::weak_ptr<bool> alive = m_alive;
    auto loading = WvnPluginSwitches::load();
    const WvnPluginSwitches s = co_await loading;
    if (!alive.expired())
        setSwitches(s);
}

// An index outside the current tiles is ignored, which also covers a tap that arrives after the
// grid has shrunk.
void HomePage::tap(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    const HomeSrcEntry &e = m_entries.at(index);
    // A missing user store counts as a guest, so the webdav tile then shows the toast while the
    // local songs still open.
    if (e.needsSignIn && !(m_user && m_user->isLogin())) {
        MyPopup::showSWinToast(QStringLiteral("请先登录账号"));
        return;
    }
    if (m_navigator)
        m_navigator->open(e.route);
}

// ---------------------------------------------------------------- the music page

MusicPage::MusicPage(const AppStores &stores, QObject *parent)
    : QObject(parent)
    , m_store(stores.user)
    , m_playlist(stores.playlist)
    , m_audio(stores.audio)
    , m_navigator(stores.navigator)
{
    // needsSignIn depends on the login, so a sign-in or sign-out has to reach its NOTIFY signal.
    if (m_store)
        connect(m_store, &UserStore::isLoginChanged, this, &MusicPage::stateChanged);
    if (m_playlist) {
        connect(m_playlist, &PlaylistStore::listsLocalChanged, this, &MusicPage::stateChanged);
        connect(m_playlist, &MyStore::changed, this, [this] { emit stateChanged(); });
    }
    // The player must already exist when the page is made, as its state is connected only here.
    if (m_audio && m_audio->player)
        connect(m_audio->player, &WvnAudioPlayer_c::stateChanged, this, &MusicPage::playingChanged);
}

MusicPage *MusicPage::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::instanceFor<MusicPage>(engine, "MusicPageState");
}

void MusicPage::provideTo(QQmlEngine *engine)
{
    QmlSingletons::provide(engine, "MusicPageState", this);
}

std::optional<PlayListContentType_e> MusicPage::contentTypeOf(const QString &code)
{
    if (code == u"1")
        return PlayListContentType_e::Mine;
    if (code == u"2")
        return PlayListContentType_e::Star;
    if (code == u"3")
        return PlayListContentType_e::Local;
    return std::nullopt;
}

// The stored codes are one higher than the enum's numbers: Mine is 0 but stored as "1", Local is 2
// but stored as "3". Mine shares the final return, which also serves as the fallback.
QString MusicPage::codeOf(PlayListContentType_e type)
{
    switch (type) {
    case PlayListContentType_e::Star:
        return QStringLiteral("2");
    case PlayListContentType_e::Local:
        return QStringLiteral("3");
    case PlayListContentType_e::Mine:
        break;
    }
    return QStringLiteral("1");
}

// Applies the text through setType() rather than the public setter, so a value just read isn't
// written back.
QCoro::Task<> MusicPage::initPlaylistContentType()
{
    ISettingsRowsPort *port = ISettingsRowsPort::get();
    if (!port)
        co_return;
    auto reading = port->getRow(MusicPage::playlistContentTypeKey);
    const std::optional<QString> text = co_await reading;
    if (const auto type = text ? contentTypeOf(*text) : std::nullopt)
        setType(*type);
}

// The view changes first and the write follows on its own. The row is written even when the type
// is the one already shown.
void MusicPage::setPlaylistContentType(PlayListContentType_e type)
{
    setType(type);
    if (ISettingsRowsPort *port = ISettingsRowsPort::get())
        detach(port->setRow(MusicPage::playlistContentTypeKey, codeOf(type)), "MusicPage.setPlaylistContentType");
}

// Two signals are needed: one for the selector, the other because needsSignIn also depends on the
// type. The member is set before them, so a slot reads the new value.
void MusicPage::setType(PlayListContentType_e type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit playlistContentTypeChanged();
    emit stateChanged();
}

// Checks the range before the cast, relying on Mine being first and Local last in the enum: 0 to 2
// pass, -1 and 3 are ignored.
void MusicPage::setContentTypeIndex(int index)
{
    if (index >= int(PlayListContentType_e::Mine) && index <= int(PlayListContentType_e::Local))
        setPlaylistContentType(PlayListContentType_e(index));
}

// An unchanged value emits nothing, which keeps a two-way binding from looping.
void MusicPage::setShowSimpleLyric(bool on)
{
    if (on == m_showSimpleLyric)
        return;
    m_showSimpleLyric = on;
    emit showSimpleLyricChanged();
}

void MusicPage::setIsLoadingPlaylist(bool on)
{
    if (on == m_isLoadingPlaylist)
        return;
    m_isLoadingPlaylist = on;
    emit isLoadingPlaylistChanged();
}

// The choices run Local, Mine, Star, which is not the enum's order, so their types are 2, 0, 1. A
// view has to pass on the type, not the position.
QVariantList MusicPage::contentTypes() const
{
    const auto item = [](const char *text, PlayListContentType_e type) {
        return QVariantMap{{QStringLiteral("text"), QString::fromUtf8(text)}, {QStringLiteral("type"), int(type)}};
    };
    return {item("本地歌单", PlayListContentType_e::Local), item("我的歌单", PlayListContentType_e::Mine),
            item("收藏歌单", PlayListContentType_e::Star)};
}

bool MusicPage::isPlaying() const
{
    const AudioStore *store = m_audio;
    return store && store->player && store->player->state() == WvnPlayback::WvnAudioState_e::Play;
}

double MusicPage::playButtonTurn() const
{
    return isPlaying() && MyLayout::get().animated(MyLayout::Low) ? 180 : 0;
}

// Both limits are exclusive. A height of 600 leaves 450 and gives List, 550 leaves exactly 400 and
// gives Mini, 300 leaves 150 and gives None.
MusicPage::LyricArea_e MusicPage::lyricAreaOf(double innerHeightUnits)
{
    const double room = innerHeightUnits - 150; // the button row
    if (room > 400)
        return LyricArea_e::List;
    if (room > 150)
        return LyricArea_e::Mini;
    return LyricArea_e::None;
}

// Local lists need no account; Mine and Star do, and without a user store they ask for a sign-in.
bool MusicPage::needsSignIn() const
{
    return m_type != PlayListContentType_e::Local && !(m_store && m_store->isLogin());
}

void MusicPage::openLogin() const
{
    if (m_navigator)
        m_navigator->open(QStringLiteral("/user/login"));
}

// The skip runs detached, so the button returns at once; without a playlist store the tap does
// nothing.
void MusicPage::previous() const
{
    if (m_playlist)
        detach(m_playlist->prev_click(), "MusicPage.previous");
}

void MusicPage::playOrPause() const
{
    if (m_audio)
        detach(m_audio->player->playOrPause(std::nullopt, true), "MusicPage.playOrPause");
}

void MusicPage::next() const
{
    if (m_playlist)
        detach(m_playlist->next_click(true), "MusicPage.next");
}
