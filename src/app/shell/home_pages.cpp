#include "app/shell/home_pages.h"

#include "app/shell/route_table.h"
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
    auto reading = WvnDataBase::plugins().gets({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const auto rows = co_await reading;
    if (!rows)
        co_return WvnPluginSwitches{};
    QList<std::optional<QString>> texts;
    for (const auto &row : *rows)
        texts << (row ? row->info.data : std::nullopt);
    co_return fromRows(texts);
}

// ---------------------------------------------------------------- the user block

WvnUserView &WvnUserView::get()
{
    static WvnUserView *view = new WvnUserView(); // lives as long as the process
    return *view;
}

WvnUserView *WvnUserView::create(QQmlEngine *, QJSEngine *)
{
    WvnUserView *v = &get();
    QJSEngine::setObjectOwnership(v, QJSEngine::CppOwnership);
    if (!v->m_store && UserStore::to())
        v->attach(UserStore::to());
    return v;
}

void WvnUserView::attach(UserStore *store)
{
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store) {
        connect(store, &UserStore::isLoginChanged, this, &WvnUserView::changed);
        connect(store, &UserStore::userChanged, this, &WvnUserView::changed);
    }
    emit changed();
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

QUrl WvnUserView::iconUrl() const
{
    return store() ? store()->iconUrl() : QUrl(QStringLiteral("qrc:/assets/images/gravatar.png"));
}

void WvnUserView::openInfo() const
{
    // the user page's guard sends a guest to the login page
    WvnRoute_c::to().open(isLogin() ? QStringLiteral("/user/info") : QStringLiteral("/user/login"));
}

// ---------------------------------------------------------------- the home page

HomePage::HomePage(QObject *parent) : QObject(parent)
{
    m_entries = entriesFor({});
    detach(loadSwitches(), "HomePage.loadSwitches");
    // a plug-in installed or removed shows or hides its tile at once
    connect(static_cast<MyRebuildNotifier *>(MyGlobalStoreBase::rebuildNotifier()), &MyRebuildNotifier::rebuild, this,
        [this] { detach(loadSwitches(), "HomePage.loadSwitches"); });
}

QList<HomeSrcEntry> HomePage::entriesFor(const WvnPluginSwitches &s)
{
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
    // a feature whose page is not built yet keeps its tile hidden, even when its plug-in is on
    const MyRoute_c &routes = WvnRoute_c::to();
    const bool tableSet = routes.find(QStringLiteral("/unknown")) != nullptr;
    QList<HomeSrcEntry> out;
    for (const Row &r : rows)
        if (r.shown && (!tableSet || routes.find(r.entry.route)))
            out << r.entry;
    return out;
}

QVariantList HomePage::entriesVariant() const
{
    QVariantList out;
    for (const HomeSrcEntry &e : m_entries)
        out << QVariantMap{{QStringLiteral("text"), e.text}, {QStringLiteral("picture"), e.picture}};
    return out;
}

void HomePage::setSwitches(const WvnPluginSwitches &switches)
{
    auto next = entriesFor(switches);
    if (next == m_entries)
        return;
    m_entries = std::move(next);
    emit entriesChanged();
}

QCoro::Task<> HomePage::loadSwitches()
{
    const std::weak_ptr<bool> alive = m_alive;
    auto loading = WvnPluginSwitches::load();
    const WvnPluginSwitches s = co_await loading;
    if (!alive.expired())
        setSwitches(s);
}

MyRoute_c &HomePage::navigator() const
{
    return m_navigator ? *m_navigator : WvnRoute_c::to();
}

void HomePage::tap(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    const HomeSrcEntry &e = m_entries.at(index);
    if (e.needsSignIn && !WvnUserView::get().isLogin()) {
        MyPopup::showSWinToast(QStringLiteral("请先登录账号"));
        return;
    }
    navigator().open(e.route);
}

// ---------------------------------------------------------------- the music page

MusicPage &MusicPage::get()
{
    static MusicPage *page = new MusicPage(); // lives as long as the process
    return *page;
}

MusicPage *MusicPage::create(QQmlEngine *, QJSEngine *)
{
    MusicPage *p = &get();
    QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
    p->attach(UserStore::to());
    return p;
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

void MusicPage::setPlaylistContentType(PlayListContentType_e type)
{
    setType(type);
    if (ISettingsRowsPort *port = ISettingsRowsPort::get())
        detach(port->setRow(MusicPage::playlistContentTypeKey, codeOf(type)), "MusicPage.setPlaylistContentType");
}

void MusicPage::setType(PlayListContentType_e type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit playlistContentTypeChanged();
    emit stateChanged();
}

void MusicPage::setContentTypeIndex(int index)
{
    if (index >= int(PlayListContentType_e::Mine) && index <= int(PlayListContentType_e::Local))
        setPlaylistContentType(PlayListContentType_e(index));
}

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

QVariantList MusicPage::contentTypes() const
{
    const auto item = [](const char *text, PlayListContentType_e type) {
        return QVariantMap{{QStringLiteral("text"), QString::fromUtf8(text)}, {QStringLiteral("type"), int(type)}};
    };
    return {item("本地歌单", PlayListContentType_e::Local), item("我的歌单", PlayListContentType_e::Mine),
            item("收藏歌单", PlayListContentType_e::Star)};
}

void MusicPage::attach(UserStore *store)
{
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store)
        connect(store, &UserStore::isLoginChanged, this, &MusicPage::stateChanged);
    if (!m_playlistsWatched && PlaylistStore::to()) {
        m_playlistsWatched = true;
        connect(PlaylistStore::to(), &PlaylistStore::listsLocalChanged, this, &MusicPage::stateChanged);
        connect(PlaylistStore::to(), &MyStore::changed, this, [this] { emit stateChanged(); });
    }
    if (!m_playerWatched && AudioStore::to() && AudioStore::to()->player) {
        m_playerWatched = true;
        connect(AudioStore::to()->player, &WvnAudioPlayer_c::stateChanged, this, &MusicPage::playingChanged);
    }
    emit stateChanged();
}

bool MusicPage::isPlaying() const
{
    const AudioStore *store = AudioStore::to();
    return store && store->player && store->player->state() == WvnPlayback::WvnAudioState_e::Play;
}

double MusicPage::playButtonTurn() const
{
    return isPlaying() && MyLayout::get().animated(MyLayout::Low) ? 180 : 0;
}

MusicPage::LyricArea_e MusicPage::lyricAreaOf(double innerHeightUnits)
{
    const double room = innerHeightUnits - 150; // the button row
    if (room > 400)
        return LyricArea_e::List;
    if (room > 150)
        return LyricArea_e::Mini;
    return LyricArea_e::None;
}

bool MusicPage::needsSignIn() const
{
    return m_type != PlayListContentType_e::Local && !(m_store && m_store->isLogin());
}

void MusicPage::openLogin() const
{
    WvnRoute_c::to().open(QStringLiteral("/user/login"));
}

void MusicPage::previous() const
{
    if (PlaylistStore *store = PlaylistStore::to())
        detach(store->prev_click(), "MusicPage.previous");
}

void MusicPage::playOrPause() const
{
    if (AudioStore *store = AudioStore::to())
        detach(store->player->playOrPause(std::nullopt, true), "MusicPage.playOrPause");
}

void MusicPage::next() const
{
    if (PlaylistStore *store = PlaylistStore::to())
        detach(store->next_click(true), "MusicPage.next");
}
