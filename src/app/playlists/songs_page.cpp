/*
 * Holds the state of one playlist's page: what it shows, who may change it, and how its songs are
 * loaded, added, removed and resumed. The route argument or a demo list goes through setPlaylist,
 * which builds the list controller and the operations object, and only then may start run, because
 * loading works on both. Songs from the cache or the service enter through applySongs, so the
 * record, the operations and the list change together. Coroutines that use the page after a wait
 * take a watch on m_alive first and check it afterwards, as the page can be destroyed meanwhile.
 * The panel flag and the table of imports are shared by the whole process.
 */
#include "app/playlists/songs_page.h"
#include "app/search/search_page.h"

#include "app/library/song_list_views.h"
#include "app/shell/text_input_page.h"
#include "manager/audio_player.h"
#include "quillon/componets/global/layout.h"
#include "quillon/componets/global/scale.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/store/store.h"
#include "quillon/store/theme_store_base.h"
#include "quillon/util/async.h"
#include "quillon/util/parse.h"
#include "quillon/util/settings_rows.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"

#include <algorithm>
#include <qcoro/qcorosignal.h>

#include <QQmlEngine>

using namespace std::chrono_literals;

namespace {
// Turns a task with a result into one without, the form passed to detach here. The task is taken
// by value, so this coroutine's frame owns it until it has finished.
template<class T> QCoro::Task<> dropSongsPageResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}
} // namespace

// ---------------------------------------------------------------- the panel flag

WvnSongsPageState &WvnSongsPageState::get()
{
    static WvnSongsPageState *state = new WvnSongsPageState(); // lives as long as the process
    return *state;
}

WvnSongsPageState *WvnSongsPageState::create(QQmlEngine *, QJSEngine *)
{
    // An object returned by a QML singleton factory would otherwise belong to the engine and be
    // deleted with it, leaving get() with a dangling pointer.
    QQmlEngine::setObjectOwnership(&get(), QQmlEngine::CppOwnership);
    return &get();
}

// Assigns the member directly instead of calling setShowRowIcon, so reading the row at start does
// not write it back. Only the exact text "false" counts as off: a stored "0" turns the flag on.
QCoro::Task<> WvnSongsPageState::initShowRowIcon()
{
    ISettingsRowsPort *port = ISettingsRowsPort::get();
    if (!port)
        co_return;
    auto reading = port->getRow(showRowIconKey);
    const std::optional<QString> text = co_await reading;
    if (!text)
        co_return;
    WvnSongsPageState &s = get();
    const bool on = *text != QStringLiteral("false");
    if (on != s.m_showRowIcon) {
        s.m_showRowIcon = on;
        emit s.showRowIconChanged();
    }
}

// The row is written even when the value stays the same, and nobody waits for the write. Without a
// settings port the change still shows but lasts only for this run.
void WvnSongsPageState::setShowRowIcon(std::optional<bool> enable)
{
    const bool on = enable.value_or(!m_showRowIcon);
    if (on != m_showRowIcon) {
        m_showRowIcon = on;
        emit showRowIconChanged();
    }
    if (ISettingsRowsPort *port = ISettingsRowsPort::get())
        detach(port->setRow(showRowIconKey, on ? QStringLiteral("true") : QStringLiteral("false")),
            "SongsPage.setShowRowIcon");
}

// ---------------------------------------------------------------- small pieces

WvnSongsAddPorts &WvnSongsAddPorts::get()
{
    static WvnSongsAddPorts ports;
    return ports;
}

// ---------------------------------------------------------------- the page

WvnSongsPage::WvnSongsPage(PlaylistStore *store, SettingStore *settings, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
    , m_navigator(navigator)
{
    // Called on each opening of the add menu, so a replacement set later takes effect from the
    // next opening.
    pluginSwitches = [] { return WvnPluginSwitches::load(); };
    if (navigator)
        m_place.take(*navigator);
}

// The alive token goes first, so that a coroutine resumed from here on sees the page as gone. The
// adapter is taken off while both objects still exist, and m_songs goes before m_ctl because it
// was built with a raw pointer to it.
WvnSongsPage::~WvnSongsPage()
{
    m_alive.reset();
    if (m_ctl)
        m_ctl->setAdapter(nullptr);
    m_songs.reset();
    m_ctl.reset();
}

// Null without a store, or once the store has been destroyed, since m_store is a QPointer. Callers
// treat null as signed out.
const IPlaylistUserPort *WvnSongsPage::user() const
{
    return m_store ? m_store->ports.user : nullptr;
}

bool WvnSongsPage::hasRoute(const QString &name) const
{
    return m_navigator && m_navigator->find(name);
}

// The first argument wins. setPlaylist sets m_taken too, so an argument that arrives after a list
// was set directly is ignored.
void WvnSongsPage::setRouteArgument(const QVariant &argument)
{
    if (m_taken)
        return;
    m_taken = true;
    if (argument.metaType() == QMetaType::fromType<PlaylistEntity_c>()) {
        setPlaylist(argument.value<PlaylistEntity_c>());
    } else {
        // nothing to load: an empty list shown as it is
        PlaylistEntity_c none;
        // State 200 is the value load accepts, and songAvailable makes needsLoad false, so start
        // goes straight to the scroll step and asks neither cache nor service.
        none.state = 200;
        none.songAvailable = true;
        setPlaylist(none);
    }
    start();
}

// Songs are marked available, so nothing is loaded. The local variant, pid 201 with type 101,
// falls in the range scrollToLastIndex accepts as local; the other belongs to uid 42 and can be
// changed only as the rules allow for the current user.
void WvnSongsPage::showDemo(int n, bool net)
{
    PlaylistEntity_c list;
    list.pid = net ? 1000042 : 201;
    list.uid = net ? 42 : -1;
    list.type = net ? 200 : 101;
    list.state = 200;
    list.access = net ? 100 : 200;
    list.listen = net ? 12345 : 0;
    list.name = net ? QStringLiteral("夏夜的晚风") : QStringLiteral("通勤路上");
    list.depict = QStringLiteral("傍晚散步时听的歌，慢一点的节奏。");
    list.song = WvnSongListDemo::generate(n);
    list.song_num = list.song.size();
    list.songAvailable = true;
    setPlaylist(list);
    start();
}

// A missing user is passed on as signed out with uid -1. setPlaylist stores the answer, so signing
// in or out while the page is open changes nothing until the next setPlaylist.
bool WvnSongsPage::computeEnableModify(const PlaylistEntity_c &list) const
{
    const IPlaylistUserPort *user = this->user();
    return WvnSongListRules::canModify(list, user && user->isSignedIn(), user ? user->uid() : -1);
}

// Decides between the two ways to start: placeholders and a load, or showing the songs already in
// the record. applySongs makes it false by setting songAvailable.
bool WvnSongsPage::needsLoad() const
{
    return !m_playlist.songAvailable && m_playlist.type != PlaylistEntity_c::pidHistory;
}

// The order matters: makeSongs reads m_enableModify to choose the operations, and infoChanged
// comes last because QML then reads the songs pointer again, which makeSongs has just replaced.
void WvnSongsPage::setPlaylist(PlaylistEntity_c list)
{
    m_taken = true;
    m_playlist = std::move(list);
    m_enableModify = computeEnableModify(m_playlist);
    makeSongs();
    emit infoChanged();
}

// Builds the controller and the operations anew from m_playlist. What is allowed is fixed here, so
// a change in m_enableModify needs another call to show.
void WvnSongsPage::makeSongs()
{
    const bool panel = WvnSongsPageState::get().showRowIcon();
    MyListOptions_c o;
    o.layoutType = std::nullopt;
    if (panel) {
        // With the panel shown the list is measured for half the width: a view 1200 wide gives
        // 600. The window's width stands in when there is no theme store.
        const double w = MyGlobalStoreBase::hasTheme_s() ? MyGlobalStoreBase::theme_s()->viewWidth()
                                                         : MyScale::get().windowWidth();
        o.widthForAutoAnalysis = w / 2;
    }
    // Only for songs that are there from the beginning; a list still to be loaded gets its
    // placeholders from startDo.
    if (!needsLoad())
        o.hideItemLeadingMs = MyLayout::get().routeAnimatedDuration(!panel);
    o.onInitFun = [](MyListBaseStore &c) { WvnPlaylistSongs::initControllerWorker(c, true); };
    // The same order as in the destructor: the old operations object holds a raw pointer to the
    // old controller and has to go first.
    if (m_ctl)
        m_ctl->setAdapter(nullptr);
    m_songs.reset();
    m_ctl = WvnPlaylistSongs::makeController(m_playlist.song, std::move(o));

    using Btn = MyListCtrlBtnState_e;
    WvnPlaylistSongs::Options opt;
    // Sorting, item binding and dropping change the list, so they follow the right to modify;
    // adding to another list and the item script are open to everyone.
    opt.sw.enable_menuEdit_sort = m_enableModify;
    opt.sw.enable_itemBind = m_enableModify;
    opt.sw.enableDrop = m_enableModify;
    opt.sw.enable_addToOther = true;
    opt.sw.enable_itemScript = true;
    opt.positionBtnTitle = QStringLiteral("滚动到正在播放的歌曲");
    // The button's visibility is settled now. An import installed later does not bring the button
    // up until the list is built again.
    opt.onAddTap = MyListCtrlBtn_c<WvnPlaylistSongs::AddFn>{
        canAdd() ? Btn::Show : Btn::Hide, WvnPlaylistSongs::AddFn([this] { return showAddMusic(); })};
    if (m_enableModify) {
        opt.onRemoveDo = MyListCtrlBtn_c<WvnPlaylistSongs::RemoveCheckedFn>{
            Btn::Show, WvnPlaylistSongs::RemoveCheckedFn([this](QList<int> checks) { return removeChecked(std::move(checks)); })};
        opt.onItemRemoveDo = [this](WvnSongListStore &list, SongEntity_c song, int index) {
            return removeItem(list, std::move(song), index);
        };
    }
    // the song editor's page joins the table when it exists
    if (hasRoute(QStringLiteral("/playlist/editsong"))) {
        opt.onItemEdit = MyListCtrlBtn_c<WvnPlaylistSongs::EditFn>{Btn::Show,
            WvnPlaylistSongs::EditFn([this](SongEntity_c song, int index) -> QCoro::Task<bool> {
                const auto alive = m_alive.watch();
                if (!m_navigator)
                    co_return false;
                auto opening = m_navigator->toNamed(QStringLiteral("/playlist/editsong"), QVariant::fromValue(song));
                const QVariant result = co_await opening;
                // Closing the editor without a result gives a variant of another type, and the
                // list stays as it was.
                if (!alive || result.metaType() != QMetaType::fromType<SongEntity_c>())
                    co_return false;
                // the list may have been read again while the editor was open: the song edited
                const auto now = m_ctl->findAgain(index, [sid = song.sid](const SongEntity_c &s) { return s.sid == sid; });
                if (!now) {
                    MyPopup::showSWinToast(MyListBaseStore::changedTip());
                    co_return false;
                }
                QList<SongEntity_c> songs = m_ctl->list();
                songs[*now] = result.value<SongEntity_c>();
                m_ctl->update_list(std::move(songs));
                co_return true;
            })};
    }
    // Made last, since it takes the raw controller pointer and the finished options. The callbacks
    // in them capture this, which holds because the page owns the object.
    m_songs = std::make_unique<WvnPlaylistSongs>(m_ctl.get(), m_playlist, std::move(opt));
}

void WvnSongsPage::setLoading(bool on)
{
    if (m_loading == on)
        return;
    m_loading = on;
    emit loadingChanged();
}

// May be called from QML as well as after the argument is taken; later calls do nothing. A QCoro
// task runs at once up to its first wait, so m_started is already set when detach returns. A
// playlist must have been set before.
void WvnSongsPage::start()
{
    if (m_started)
        return;
    detach(startDo(), "SongsPage.start");
}

// Placeholders, the read-only state and the loading flag are switched on together and off
// together. The returns in between happen only when the page is gone, so a living page is not left
// locked, whichever way load ends.
QCoro::Task<> WvnSongsPage::startDo()
{
    m_started = true;
    if (!needsLoad()) {
        scrollToLastIndex();
        co_return;
    }
    const auto alive = m_alive.watch();
    // a pull to refresh does nothing while the first load runs; the cached copy it may
    // show meanwhile is older than the service's and is not to be changed and saved
    m_ctl->setIsAllShimmer(true);
    m_songs->setReadOnly(true);
    setLoading(true);
    co_await Clock::sleep(std::chrono::milliseconds(loadDelayMs));
    if (!alive)
        co_return;
    auto loading = load();
    const bool leave = co_await loading;
    if (!alive)
        co_return;
    setLoading(false);
    m_songs->setReadOnly(false);
    m_ctl->setIsAllShimmer(false);
    // True comes from a refusal whose alert has been closed. The signal goes out before the page
    // is taken off the navigator.
    if (leave) {
        emit closeRequested();
        m_place.back();
    }
}

// The one way in for loaded songs; its callers pass only lists that are not empty. During an edit
// the new songs are dropped, not kept for later, and the record stays unchanged too.
void WvnSongsPage::applySongs(const QList<SongEntity_c> &songs)
{
    // a reorder or ticks under way keep their rows
    if (m_ctl->isEdit())
        return;
    m_playlist.song = songs;
    m_playlist.song_num = songs.size();
    m_playlist.songAvailable = true;
    m_songs->setPlaylist(m_playlist);
    m_songs->setPlaylistSongs(songs);
    emit infoChanged();
}

// The first caller creates the latch and reads the cache; later callers only wait for that same
// read. This lets load call it at several points without reading twice or putting the old copy
// over newer songs.
QCoro::Task<bool> WvnSongsPage::loadCacheOnce()
{
    if (!m_cacheLatch) {
        m_cacheLatch = std::make_unique<OnceLatch>();
        const auto alive = m_alive.watch();
        PlaylistStore *store = m_store;
        std::optional<QList<SongEntity_c>> songs;
        if (store) {
            auto reading = store->load_playList_song(m_playlist, false, MyLoadPlain_e::OnlyCache);
            songs = co_await reading;
        }
        if (!alive)
            co_return false;
        // An empty or failed read leaves the list and songAvailable untouched.
        if (songs && !songs->isEmpty())
            applySongs(*songs);
        // Fired after applySongs, so whoever waits on the latch continues with the cached copy
        // already in place and can lay the service's answer over it.
        m_cacheLatch->fire();
        co_return songs.has_value();
    }
    const auto alive = m_alive.watch();
    auto waiting = m_cacheLatch->wait();
    co_await waiting;
    co_return bool(alive);
}

// Returns when the input page closes. Confirming stores the text in the record, where load picks
// it up; leaving the page otherwise keeps the password as it was, and load goes on with it.
QCoro::Task<> WvnSongsPage::askPassword()
{
    const auto alive = m_alive.watch();
    TextInputPageOptions o;
    o.title = QStringLiteral("请输入访问密码");
    o.text = m_playlist.passwd;
    o.onConfirm = [this, alive](TextInputPageArg_c *arg) {
        if (!alive)
            return;
        // The text is stored before the page closes, because the closing lets load continue and it
        // reads passwd next.
        m_playlist.passwd = arg->bindStr() ? arg->bindStr()->value() : QString();
        arg->close();
    };
    if (!m_navigator)
        co_return;
    // The navigator gets only a raw pointer; this coroutine's frame keeps the argument alive until
    // the input page has closed.
    auto arg = std::make_unique<TextInputPageArg_c>(o);
    auto opening = m_navigator->toNamed(QStringLiteral("/global/textInput"), QVariant::fromValue<QObject *>(arg.get()));
    co_await opening;
}

// The order is: local list, refusals, password, then service and cache. True comes only from
// refuse and makes startDo close the page; a failed load returns false and the page stays open.
QCoro::Task<bool> WvnSongsPage::load()
{
    const auto alive = m_alive.watch();
    PlaylistStore *store = m_store;
    if (!store)
        co_return false;
    // a local list comes from the database only
    if (m_playlist.type == 101) {
        auto reading = store->load_playList_song(m_playlist, true, MyLoadPlain_e::OnlyCache);
        const auto songs = co_await reading;
        if (alive && songs && !songs->isEmpty())
            applySongs(*songs);
        co_return false;
    }
    // Waits until the alert is closed before answering true, so the page does not vanish under the
    // message. The text is a by-value parameter and therefore lives in the coroutine's own frame.
    const auto refuse = [](QString text) -> QCoro::Task<bool> {
        MyAlertOptions a;
        a.contentStr = std::move(text);
        auto asking = MySheets::showAlert(QStringLiteral("拒绝访问"), a);
        co_await asking;
        co_return true;
    };
    if (m_playlist.state != 200) {
        auto refusing = refuse(QStringLiteral("不允许访问该歌单内容"));
        co_return co_await refusing;
    }
    // Someone who may modify the list skips both checks. For others, access 0 is refused outright,
    // while access 100 asks only when no password is stored; an empty reply is still sent to the
    // service.
    if (!m_enableModify) {
        if (m_playlist.access == 0) {
            auto refusing = refuse(QStringLiteral("这是一个私有歌单，不允许他人访问"));
            co_return co_await refusing;
        }
        if (m_playlist.access == 100 && m_playlist.passwd.isEmpty()) {
            auto asking = askPassword();
            co_await asking;
            if (!alive)
                co_return false;
        }
    }

    // the service raced against the cached copy: whichever is in after 2 s shows
    auto netDone = std::make_shared<OnceLatch>();
    // Two latches are needed: wake fires on the answer or the timeout, netDone only on the answer,
    // so netDone tells afterwards which one it was. They and the result are shared because the
    // detached load can outlast this coroutine.
    auto wake = std::make_shared<OnceLatch>();
    auto netSongs = std::make_shared<std::optional<QList<SongEntity_c>>>();
    // Everything is handed over as parameters, not captures: the closure is a temporary that dies
    // at the end of this statement, while the coroutine goes on. It works on a copy of the
    // playlist and touches no member of the page.
    detach([](PlaylistStore *store, PlaylistEntity_c list, std::shared_ptr<OnceLatch> done,
               std::shared_ptr<OnceLatch> wake, std::shared_ptr<std::optional<QList<SongEntity_c>>> out)
               -> QCoro::Task<> {
        auto loading = store->load_playList_song(list, true, MyLoadPlain_e::OnlyNet);
        *out = co_await loading;
        // The result is stored and netDone fired before wake, because firing wake may resume load
        // at once, and load then checks netDone.
        done->fire();
        wake->fire();
    }(store, m_playlist, netDone, wake, netSongs), "SongsPage.loadNet");
    ClockTimer timeout;
    // An answer after 0.8 s wakes load and the cache is not read first. With an answer after 3 s
    // the timer wakes it at 2 s, the cached copy goes in, and the answer replaces it a second
    // later.
    timeout.start(netWaitMs, [wake] { wake->fire(); });
    auto woken = wake->wait();
    co_await woken;
    timeout.cancel();
    if (!alive)
        co_return false;
    if (!netDone->isFired()) {
        auto caching = loadCacheOnce();
        co_await caching;
        if (!alive)
            co_return false;
        auto netEnd = netDone->wait();
        co_await netEnd;
        if (!alive)
            co_return false;
    }
    if (m_cacheLatch) {
        // the service's answer goes in only after the cached copy
        auto caching = loadCacheOnce();
        co_await caching;
        if (!alive)
            co_return false;
    }
    // A failed load and an empty answer are treated alike: neither replaces the songs already
    // there.
    if (*netSongs && !(*netSongs)->isEmpty()) {
        applySongs(**netSongs);
    } else if (!m_enableModify && m_playlist.access == 100) {
        // a wrong or stale password: asked again on the next opening
        m_playlist.passwd.clear();
        // Also takes away a cached copy put in after the 2 s wait, so the songs do not stay
        // visible without a valid password. With songAvailable false the record counts as not
        // loaded again.
        m_playlist.song.clear();
        m_playlist.songAvailable = false;
        m_playlist.song_num = 0;
        m_songs->setPlaylistSongs({});
        m_songs->setPlaylist(m_playlist);
        emit infoChanged();
    } else {
        // If the cache was already read after the timeout, this only waits on the fired latch;
        // otherwise the cached copy is read now.
        auto caching = loadCacheOnce();
        co_await caching;
        if (!alive)
            co_return false;
    }
    // Comes after the songs are in, since both the scroll and the resume offer look for a song in
    // the loaded list.
    scrollToLastIndex();
    co_return false;
}

// ---------------------------------------------------------------- scroll and resume

bool WvnSongsPage::isQueueListToScroll(const PlaylistEntity_c &list, const PlaylistStore *store, const SettingStore *settings)
{
    return settings && store && settings->autoScrollToCurrentPlaySong && list.pid == store->slistPid();
}

// Matches by sid, not by position, so the playing song is found wherever it sits in this list.
// Without a playing song the sid looked for is -1.
void WvnSongsPage::autoScrollToCurrentPlaySong_SongEntity(const PlaylistEntity_c &list, WvnSongListStore &controller) const
{
    const PlaylistStore *store = m_store;
    const qint64 sid = store && store->ssong() ? store->ssong()->sid : -1;
    autoScrollToCurrentPlaySong<SongEntity_c>(list, controller, [sid](const SongEntity_c &s, int) { return s.sid == sid; });
}

// Starts two delayed steps: the scroll to the playing song, and the resume offer. The offer is
// skipped when this list is already the queue, and otherwise made only for the user's own lists on
// the service and for local ones.
void WvnSongsPage::scrollToLastIndex()
{
    const bool panel = WvnSongsPageState::get().showRowIcon();
    m_scrollTimer.start(MyLayout::get().routeAnimatedDuration(false), [this] {
        autoScrollToCurrentPlaySong_SongEntity(m_playlist, *m_ctl);
    });
    const PlaylistStore *store = m_store;
    if (!store || store->slistPid() == m_playlist.pid)
        return;
    const IPlaylistUserPort *user = this->user();
    const qint64 uid = user && user->isSignedIn() ? user->uid() : -1;
    // Both conditions must hold: pid 201 with type 101 qualifies, pid 300 with type 101 does not.
    const bool local = m_playlist.pid >= 200 && m_playlist.pid <= 299 && m_playlist.type == 101;
    if (!m_playlist.isNetMine(uid) && !local)
        return;
    m_resumeTimer.start(MyLayout::get().routeAnimatedDuration(!panel), [this] { offerResume(); });
}

void WvnSongsPage::offerResume()
{
    const auto last = WvnPlaylistSongs::getScrollToLastIndex(m_playlist);
    if (!last)
        return;
    const auto [song, index, seconds] = *last;
    // The formatter is given the position in microseconds: 83 seconds are passed as 83000000.
    const QString message = QStringLiteral("『") + MyParse_c::formatDurationToStr(seconds * 1000000)
        + QStringLiteral("』") + song.name;
    MySnackBarOptions o;
    o.buttonText = QStringLiteral("播放");
    const auto alive = m_alive.watch();
    // The init captures copy the values, because the names are bindings into last, which is gone
    // by the time the button is pressed.
    o.onButton = [this, alive, song = song, index = index, seconds = seconds] {
        if (alive)
            detach(dropSongsPageResult(resumeAt(song, index, seconds)), "SongsPage.resume");
    };
    MyPopup::showSnackBar(QStringLiteral("上一次播放到"), message, o);
}

QCoro::Task<bool> WvnSongsPage::resumeAt(SongEntity_c song, int index, qint64 seconds)
{
    PlaylistStore *store = m_store;
    if (!store)
        co_return false;
    // Rows 0 to 7 are left without a jump; row 8 is the first one scrolled to.
    if (index >= scrollFromIndex)
        m_ctl->scrollToIndex(index, std::nullopt, false);
    const auto alive = m_alive.watch();
    auto playing = store->play_ssong(m_playlist, song, true, true);
    const bool ok = co_await playing;
    // Seeks only when playback began and there is a position to go to. This step needs nothing
    // from the page, so it completes even if the page has been closed meanwhile.
    if (ok && seconds > 0) {
        auto seeking = WvnPlaylistSongs::seekAfterStart(song.sid, seconds);
        co_await seeking;
    }
    co_return ok && alive;
}

// ---------------------------------------------------------------- adding and removing

QList<WvnSongsAddEntry_e> WvnSongsPage::addMusicEntries(const WvnPluginSwitches &p)
{
    using E = WvnSongsAddEntry_e;
    // The order of appending is the order of the menu. With only baiduPan on, the result is
    // LeadLocal, LeadBaiduPan, MorePlugins, CustomSong.
    QList<E> out{E::LeadLocal};
    if (p.musicCloud)
        out << E::LeadMusicCloud;
    if (p.aliDrive)
        out << E::LeadAliDrive;
    if (p.baiduPan)
        out << E::LeadBaiduPan;
    if (p.webdav)
        out << E::LeadWebdav;
    if (p.bili)
        out << E::SearchBili << E::LeadBiliStar << E::LeadBiliVideos << E::LeadMultiBili << E::LeadBiliUp;
    // Baidu Pan does not count as a source of more songs
    if (!p.bili && !p.musicCloud && !p.webdav && !p.aliDrive)
        out << E::MorePlugins;
    out << E::CustomSong;
    return out;
}

// Entries that open a page need its route, the others an installed import under their enum value.
// The table is read on each call, so a newly installed import appears the next time the menu
// opens.
QList<WvnSongsAddEntry_e> WvnSongsPage::offeredEntries(const WvnPluginSwitches &plugins) const
{
    using E = WvnSongsAddEntry_e;
    const WvnSongsAddPorts &ports = WvnSongsAddPorts::get();
    QList<E> out;
    for (E e : addMusicEntries(plugins)) {
        // the video site's search works once its client is installed
        const bool offered = e == E::SearchBili    ? hasRoute(QStringLiteral("/search"))
                                                         && bool(SearchSources::installed().videos)
                           : e == E::MorePlugins   ? hasRoute(QStringLiteral("/plugins/manager"))
                           : e == E::CustomSong    ? hasRoute(QStringLiteral("/playlist/addsong"))
                                                   : ports.leads.contains(int(e));
        if (offered)
            out << e;
    }
    return out;
}

QString WvnSongsPage::entryTitle(WvnSongsAddEntry_e entry)
{
    // There is no default case, so the compiler can warn when an entry is added without a title; a
    // value outside the enum gives an empty string.
    switch (entry) {
    case WvnSongsAddEntry_e::LeadLocal: return QStringLiteral("导入本地歌曲");
    case WvnSongsAddEntry_e::LeadMusicCloud: return QStringLiteral("导入音乐云盘歌曲");
    case WvnSongsAddEntry_e::LeadAliDrive: return QStringLiteral("导入阿里云盘歌曲");
    case WvnSongsAddEntry_e::LeadBaiduPan: return QStringLiteral("导入百度云盘歌曲");
    case WvnSongsAddEntry_e::LeadWebdav: return QStringLiteral("导入Webdav歌曲");
    case WvnSongsAddEntry_e::SearchBili: return QStringLiteral("搜索Bili歌曲");
    case WvnSongsAddEntry_e::LeadBiliStar: return QStringLiteral("导入Bili收藏夹");
    case WvnSongsAddEntry_e::LeadBiliVideos: return QStringLiteral("导入Bili视频合集");
    case WvnSongsAddEntry_e::LeadMultiBili: return QStringLiteral("批量导入Bili视频");
    case WvnSongsAddEntry_e::LeadBiliUp: return QStringLiteral("导入B站UP的视频");
    case WvnSongsAddEntry_e::MorePlugins: return QStringLiteral("更多音源");
    case WvnSongsAddEntry_e::CustomSong: return QStringLiteral("添加一首自定义歌曲");
    }
    return {};
}

namespace {
// The arrow marks the two entries that leave for another page and end the menu there. CustomSong
// opens a page as well but comes back with a song, so it has none.
MySettingListItemData_c songsAddRow(WvnSongsAddEntry_e e)
{
    using E = WvnSongsAddEntry_e;
    MySettingListItemData_c row;
    row.title = WvnSongsPage::entryTitle(e);
    switch (e) {
    case E::LeadLocal: row.leaderSvgName = QStringLiteral("music"); break;
    case E::LeadMusicCloud:
    case E::LeadAliDrive:
    case E::LeadBaiduPan:
    case E::LeadWebdav: row.leaderSvgName = QStringLiteral("cloudShare"); break;
    case E::SearchBili:
        row.leaderSvgName = QStringLiteral("search_l");
        row.infoCross = QStringLiteral("简单方便");
        row.trailing = MySettingTrailing_e::Arrow;
        break;
    case E::LeadBiliStar:
    case E::LeadBiliVideos:
    case E::LeadBiliUp: row.leaderSvgName = QStringLiteral("playMedia"); break;
    case E::LeadMultiBili:
        row.leaderSvgName = QStringLiteral("playMedia");
        row.infoCross = QStringLiteral("导入多个不同bv号的B站视频");
        break;
    case E::MorePlugins:
        row.leaderSvgName = QStringLiteral("add_circle");
        row.infoCross = QStringLiteral("前往安装插件获得更多音源支持");
        row.trailing = MySettingTrailing_e::Arrow;
        break;
    case E::CustomSong:
        row.leaderSvgName = QStringLiteral("addtion");
        row.infoCross = QStringLiteral("自定义歌曲的音源和信息");
        break;
    }
    return row;
}
} // namespace

// A tap only stores the chosen operation and closes the sheet; the operation runs here afterwards,
// and its result goes to the caller. Nothing chosen, or an entry that leads to another page, gives
// nullopt.
QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnSongsPage::showAddMusic()
{
    if (!m_songs)
        co_return std::nullopt;
    const auto alive = m_alive.watch();
    auto reading = pluginSwitches();
    const WvnPluginSwitches plugins = co_await reading;
    if (!alive)
        co_return std::nullopt;
    using E = WvnSongsAddEntry_e;
    // the operation an entry started, awaited once the sheet has closed
    auto pending = std::make_shared<std::function<QCoro::Task<std::optional<MyListCtrlBehavior_e>>()>>();
    QList<MySettingListItemData_c> rows;
    for (E e : offeredEntries(plugins)) {
        MySettingListItemData_c row = songsAddRow(e);
        row.onTap = [this, alive, e, pending](MySimpleListController *, const MySettingListItemData_c &, int) {
            // the sheet's closing resumes showAddMusic at once: the operation is in place before
            const auto closeSheet = [] {
                if (MySheet *top = MySheets::get().top())
                    MySheets::get().close(top);
            };
            // The sheet can still be open after the page is gone; a tap then closes it and does
            // nothing else.
            if (!alive) {
                closeSheet();
                return;
            }
            switch (e) {
            case E::SearchBili:
                closeSheet();
                if (m_navigator)
                    m_navigator->open(QStringLiteral("/search"), QStringLiteral("BiliVideo"));
                return;
            case E::MorePlugins:
                closeSheet();
                if (m_navigator)
                    m_navigator->open(QStringLiteral("/plugins/manager"));
                return;
            case E::CustomSong:
                *pending = [this] { return onAddTap(); };
                break;
            default:
                // Looked up again at the tap and copied into the stored operation. If the import
                // is no longer installed, pending stays empty and the sheet simply closes.
                if (const auto lead = WvnSongsAddPorts::get().leads.value(int(e)))
                    *pending = [this, lead] { return lead(*m_ctl); };
                break;
            }
            closeSheet();
        };
        rows << row;
    }
    auto showing = MySheets::showSelect(QStringLiteral("添加歌曲"), rows);
    co_await showing;
    if (!alive || !*pending)
        co_return std::nullopt;
    // The stored function, with the import copied into it, stays alive through pending in this
    // frame until the operation it started has ended.
    auto running = (*pending)();
    co_return co_await running;
}

bool WvnSongsPage::canAdd() const
{
    if (!m_enableModify)
        return false;
    // an add menu with nothing in it is not offered
    WvnPluginSwitches all;
    // The real switches can only be read asynchronously, so both extremes are tried instead. One
    // is not enough: if /plugins/manager is the only route and no import is installed, all on
    // offers nothing, while all off offers MorePlugins.
    all.bili = all.musicCloud = all.webdav = all.aliDrive = all.baiduPan = true;
    WvnPluginSwitches none;
    return !offeredEntries(all).isEmpty() || !offeredEntries(none).isEmpty();
}

// Runs the add menu inside autoSave, which receives the behaviour the chosen entry returns. The
// right to add is checked again here, as QML can call this at any time.
void WvnSongsPage::tapEmptyAdd()
{
    if (!m_ctl || !canAdd())
        return;
    detach(dropSongsPageResult(m_ctl->autoSave([this] { return showAddMusic(); })), "SongsPage.emptyAdd");
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnSongsPage::onAddTap()
{
    const auto alive = m_alive.watch();
    if (!m_navigator)
        co_return MyListCtrlBehavior_e::None;
    auto opening = m_navigator->toNamed(QStringLiteral("/playlist/addsong"));
    const QVariant result = co_await opening;
    if (!alive || result.metaType() != QMetaType::fromType<SongEntity_c>())
        co_return MyListCtrlBehavior_e::None;
    SongEntity_c song = result.value<SongEntity_c>();
    QList<SongEntity_c> songs = m_ctl->list();
    // The song gets a fresh sid drawn against the list as it is now, after the wait. Editing and
    // removing find songs by sid, so two rows must not share one.
    song.sid = SongEntity_c::randSid(songs);
    songs.prepend(song);
    m_ctl->update_list(std::move(songs));
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnSongsPage::removeChecked(QList<int> checks)
{
    // Duplicates have to go: ticks {4, 1, 4} become {1, 4}, whereas removing row 4 twice would
    // also take its neighbour. Working from the end keeps the smaller indexes valid, and positions
    // outside the list are passed over.
    std::sort(checks.begin(), checks.end());
    checks.erase(std::unique(checks.begin(), checks.end()), checks.end());
    QList<SongEntity_c> songs = m_ctl->list();
    for (auto i = checks.size() - 1; i >= 0; --i)
        if (checks[i] >= 0 && checks[i] < songs.size())
            songs.removeAt(checks[i]);
    m_ctl->update_list(std::move(songs));
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

// Removes the song from the given list by row and from the page's list by sid, then saves. Both
// lists are copied beforehand so that a failed save can restore them.
QCoro::Task<bool> WvnSongsPage::removeItem(WvnSongListStore &list, SongEntity_c song, int index)
{
    // what shows before the removal: a save that fails puts it back
    const QList<SongEntity_c> pageBefore = m_ctl->list();
    const QList<SongEntity_c> listBefore = list.list();
    // The search sheet may close while the save runs, taking its list along; the guarded pointer
    // then turns null.
    QPointer<WvnSongListStore> from = &list;
    if (index >= 0 && index < list.count()) {
        QList<SongEntity_c> songs = list.list();
        songs.removeAt(index);
        list.update_list(std::move(songs));
    }
    // the search sheet's list is not the page's: take the song out of the page's list too
    QList<SongEntity_c> mine = m_ctl->list();
    for (qsizetype i = 0; i < mine.size(); ++i)
        if (mine[i].sid == song.sid) {
            mine.removeAt(i);
            m_ctl->update_list(std::move(mine));
            m_ctl->setEditChange(true);
            break;
        }
    const auto alive = m_alive.watch();
    auto saving = m_ctl->editSave(false);
    const bool saved = co_await saving;
    if (!saved && alive) {
        m_ctl->update_list(pageBefore);
        m_ctl->setEditChange(false);
        // When the given list is the page's own, the line above has already restored it.
        if (from && from != m_ctl.get())
            from->update_list(listBefore);
        MyPopup::showSWinToast(QStringLiteral("删除失败：歌单保存失败"));
    }
    // False after success and failure alike, since the lists have already been updated or restored
    // here.
    co_return false;
}
