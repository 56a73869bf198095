/*
 * Supplies the pages and sheets around the shared song list: play history, a demonstration,
 * sorting and searching, plus the functions that let other lists open them. Each list here is a
 * pair, a controller that holds the rows and a WvnPlaylistSongs that works on it through a raw
 * pointer, so the controller is made first and is detached before it is freed. Sheets live under
 * MySheets while they are shown, and a coroutine waits for the sheet and then deletes its state
 * object. wvnInstallSongListPorts ties the sheets to the lists through WvnSongListPorts.
 */
#include "app/library/song_list_views.h"

#include "app/shell/qml_singletons.h"
#include "app/shell/route_table.h"
#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "manager/audio_player.h"
#include "manager/file_cache_manager.h"
#include "manager/source_resolver.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace {
template<class T> QCoro::Task<> dropResult(QCoro::Task<T> task)
{
    // Awaits a task whose result nobody needs, so that it fits detach(); the frame of this
    // coroutine keeps the task alive meanwhile.
    co_await std::move(task);
}

QUrl songListQml(const QString &file)
{
    return WvnRoute_c::shellPage(file);
}
} // namespace

// Settings may be null: no change is then reported, and showCovers() answers true.
WvnSongListViews::WvnSongListViews(SettingStore *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    if (settings)
        connect(settings, &SettingStore::isShowIconInSongsChanged, this, &WvnSongListViews::changed);
}

// Prefers the object registered for this engine. Without one, QML still gets a working instance,
// but it has no settings behind it and so shows covers.
WvnSongListViews *WvnSongListViews::create(QQmlEngine *engine, QJSEngine *)
{
    if (auto *made = qobject_cast<WvnSongListViews *>(QmlSingletons::provided(engine, "WvnSongListViews")))
        return made;
    return new WvnSongListViews(nullptr);
}

// Must run before QML first uses the singleton: the engine asks create() once, and would keep the
// fallback made without settings.
void WvnSongListViews::provideTo(QQmlEngine *engine)
{
    QmlSingletons::provide(engine, "WvnSongListViews", this);
}

bool WvnSongListViews::showCovers() const
{
    return !m_settings || m_settings->getIsShowIconInSongs();
}

// ---------------------------------------------------------------- the history page

WvnHistorySongsPage::WvnHistorySongsPage(PlaylistStore *playlists, QObject *parent) : QObject(parent)
{
    MyListOptions_c o;
    o.isAllShimmer = true; // placeholders until the history is read
    o.onInitFun = [](MyListBaseStore &c) { WvnPlaylistSongs::initControllerWorker(c); };
    // The controller starts empty and must exist before m_songs, which takes its raw pointer
    // below; load() brings the rows.
    m_ctl = WvnPlaylistSongs::makeController({}, std::move(o));
    WvnPlaylistSongs::Options opt;
    opt.sw.enableDrop = false;
    opt.sw.enable_addToOther = true;
    opt.sw.enable_addToPlaylist = true;
    // No row is marked as playing in the history, even if its song is the current one.
    opt.selected = [](const SongEntity_c &, int) { return false; };
    opt.onEditSave = MyListCtrlBtn_c<WvnPlaylistSongs::SaveFn>{MyListCtrlBtnState_e::Show, std::nullopt};
    m_songs = std::make_unique<WvnPlaylistSongs>(m_ctl.get(), WvnSongListRules::historyList(), std::move(opt));
    // a song that has just played on shows at the top while the page is open
    if (playlists)
        connect(playlists, &PlaylistStore::historyRecorded, this, &WvnHistorySongsPage::load);
}

// Members are destroyed only after this body, so m_songs is still alive here. Detaching it first
// means the controller no longer refers to it when it is freed.
WvnHistorySongsPage::~WvnHistorySongsPage()
{
    m_ctl->setAdapter(nullptr);
    m_ctl.reset();
}

// A closed database and a failed read both give nullopt, while a history without entries gives an
// empty list; loadDo() needs the difference for its answer.
QCoro::Task<std::optional<QList<SongEntity_c>>> WvnHistorySongsPage::load_historySongs()
{
    if (!WvnDataBase::isOpen())
        co_return std::nullopt;
    auto reading = HistorySongEntityDB::findNewestFirst(WvnSongListRules::historyLimit);
    const auto rows = co_await reading;
    if (!rows)
        co_return std::nullopt;
    co_return WvnSongListRules::historySongs(*rows);
}

// Starts the read and returns at once; the outcome is dropped. It also runs each time the queue
// reports a recorded play, and each run reads the history anew and replaces the rows.
void WvnHistorySongsPage::load()
{
    detach(dropResult(loadDo()), "HistorySongsPage.load");
}

QCoro::Task<bool> WvnHistorySongsPage::loadDo()
{
    const auto alive = m_alive.watch();
    auto reading = load_historySongs();
    auto songs = co_await reading;
    // The page may have closed during the read, so no member is touched before this check.
    if (!alive)
        co_return false;
    // A failed read shows as an empty list, and the placeholders go in either case, so the page
    // does not stay in its loading look. Only the returned bool tells failure from an empty
    // history.
    m_songs->setPlaylistSongs(songs.value_or(QList<SongEntity_c>()));
    m_ctl->setIsAllShimmer(false);
    co_return songs.has_value();
}

// ---------------------------------------------------------------- the demo

QList<SongEntity_c> WvnSongListDemo::generate(int n)
{
    static const QStringList artists = {QStringLiteral("林间"), QStringLiteral("夜航"), QStringLiteral("Aurora"),
        QStringLiteral("北岸乐队"), QStringLiteral("Sol"), QString()};
    // kinds without a cached cover: every row shows the default picture at once
    static const QList<MySrcType_e> kinds = {MySrcType_e::Local, MySrcType_e::Bili, MySrcType_e::UrlLink,
        MySrcType_e::BaiduPan, MySrcType_e::MyLink, MySrcType_e::Asset};
    QList<SongEntity_c> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Kinds and artists both have 6 entries, so they move in step: Local goes with the first
        // artist and Asset with the empty one. For i = 7 both indexes are 1, which gives Bili and
        // "夜航", and the title counts from one, "第 8 首歌".
        auto info = std::make_shared<SongAudioSrcInfo_c>(kinds[i % kinds.size()]);
        // Entries 0, 4, 8 and so on share this one hash and the others have none, so the rows show
        // both cases.
        if (i % 4 == 0)
            info->hash_md5 = QStringLiteral("0f343b0931126a20f133d67c2b018a3b");
        SongEntity_c s(i, QStringLiteral("第 %1 首歌").arg(i + 1), artists[i % artists.size()]);
        s.audio << SongAudioSrc_c(QStringLiteral("song-%1").arg(i), info);
        out << s;
    }
    return out;
}

WvnSongListDemo::WvnSongListDemo(QObject *parent) : QObject(parent)
{
    PlaylistEntity_c list;
    list.pid = 103;
    list.name = QStringLiteral("示例歌单");
    list.type = 101;
    list.state = 200;
    list.song = generate(10000);
    list.song_num = list.song.size();
    list.songAvailable = true;
    MyListOptions_c o;
    o.onInitFun = [](MyListBaseStore &c) { WvnPlaylistSongs::initControllerWorker(c); };
    // The options are copied here, not moved, because the grid's options are built from them
    // further down.
    m_ctl = WvnPlaylistSongs::makeController(list.song, o);
    WvnPlaylistSongs::Options opt;
    opt.sw.enable_menuEdit_sort = true;
    opt.onItemRemoveDo = [](WvnSongListStore &c, SongEntity_c, int index) -> QCoro::Task<bool> {
        // Removes the row from the controller it is given, so the same callback serves both the
        // long list and the grid; nothing is stored anywhere.
        c.removeAt({index});
        co_return true;
    };
    opt.onEditSave = MyListCtrlBtn_c<WvnPlaylistSongs::SaveFn>{MyListCtrlBtnState_e::Show, std::nullopt};
    m_songs = std::make_unique<WvnPlaylistSongs>(m_ctl.get(), list, opt);
    MyListOptions_c g = o;
    g.layoutType = MyListLayoutType_e::GridBox;
    m_gridCtl = WvnPlaylistSongs::makeController(list.song.mid(0, 60), g);
    // Cut to the grid's 60 songs only now, after the first adapter was built from all 10000. The
    // grid's controller and its playlist must hold the same songs.
    list.song = list.song.mid(0, 60);
    m_gridSongs = std::make_unique<WvnPlaylistSongs>(m_gridCtl.get(), list, opt);
}

// Both controllers are detached from their adapters before either is freed; the adapters
// themselves go after this body, with the other members.
WvnSongListDemo::~WvnSongListDemo()
{
    m_ctl->setAdapter(nullptr);
    m_gridCtl->setAdapter(nullptr);
    m_ctl.reset();
    m_gridCtl.reset();
}

// ---------------------------------------------------------------- the sort sheet

WvnSongSortSheet::WvnSongSortSheet(QObject *parent) : QObject(parent) {}

// Takes both values as given; the range check is in choose(), where plain numbers arrive from QML.
void WvnSongSortSheet::start(MySortOrder_e order, WvnLocalFileSortType_e key)
{
    m_order = order;
    m_key = key;
    emit changed();
}

// Each row carries its sort key as an int, which QML hands back to choose(). The order here is
// just the order on screen and need not follow the enum.
QVariantList WvnSongSortSheet::rows() const
{
    using K = WvnLocalFileSortType_e;
    const auto row = [](const char *icon, QString title, QString subtitle, K key) {
        return QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)}, {QStringLiteral("title"), title},
            {QStringLiteral("subtitle"), subtitle}, {QStringLiteral("key"), int(key)}};
    };
    return {row("sort_name", QStringLiteral("按歌曲名称排序"), {}, K::Name),
        row("sort_name", QStringLiteral("按艺术家排序"), {}, K::Artist),
        row("sort_time", QStringLiteral("按创建时间排序"), QStringLiteral("按创建歌曲的时间排序"), K::CreatedTime),
        row("sort_time", QStringLiteral("按添加时间排序"), QStringLiteral("按添加到歌单的时间进行排序"), K::AppendTime),
        row("sort_time", QStringLiteral("按修改时间排序"), QStringLiteral("按最后修改的时间排序"), K::ChangedTime),
        row("sort_name", QStringLiteral("按文件名排序"), {}, K::FileName),
        row("sort_size", QStringLiteral("按文件大小排序"), {}, K::Size),
        row("playRand", QStringLiteral("随机排序"), {}, K::Rand)};
}

void WvnSongSortSheet::toggleDesc()
{
    // Any order other than Desc turns into Desc, so the first toggle always lands on one of the
    // two directions.
    m_order = m_order == MySortOrder_e::Desc ? MySortOrder_e::Asc : MySortOrder_e::Desc;
    emit changed();
}

void WvnSongSortSheet::choose(int key)
{
    // Accepts the numbers from Name to Rand, so those two must stay the first and last keys of the
    // enum; one added after Rand would be ignored here.
    if (key < int(WvnLocalFileSortType_e::Name) || key > int(WvnLocalFileSortType_e::Rand))
        return;
    m_key = WvnLocalFileSortType_e(key);
    emit changed();
}

QCoro::Task<std::optional<std::pair<WvnLocalFileSortType_e, MySortOrder_e>>> WvnSongSortSheet::showSortSongs(
    MySortOrder_e order, WvnLocalFileSortType_e key)
{
    // Shared by the confirm callback and this coroutine. It stays empty unless the user confirms,
    // so a dismissed sheet gives nullopt and the caller can leave its list unsorted.
    auto state = std::make_shared<std::optional<std::pair<WvnLocalFileSortType_e, MySortOrder_e>>>();
    QPointer<WvnSongSortSheet> sheet = new WvnSongSortSheet(&MySheets::get());
    sheet->start(order, key);
    MyBottomSheetOptions options;
    options.contentProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet.data())}};
    // the list's sort: the answer is taken and the sheet closes
    options.onConfirm = [sheet, state] {
        // The answer is copied before back() closes the sheet, because the wait below ends with
        // the closing and the state is read right after it.
        if (sheet)
            *state = std::pair(sheet->sortKey(), sheet->order());
        MySheets::get().back();
    };
    auto showing = MySheets::showBottomSheet(QStringLiteral("排序"), songListQml(QStringLiteral("SongSortContent.qml")),
        std::move(options));
    co_await showing;
    // MySheets is the parent and may have deleted the object already, so the pointer is tested.
    // deleteLater leaves the deletion to the event loop instead of doing it in the middle of the
    // closing.
    if (sheet)
        sheet->deleteLater();
    co_return *state;
}

// ---------------------------------------------------------------- the search sheet

WvnSongSearchSheet::WvnSongSearchSheet(QObject *parent) : QObject(parent) {}

WvnSongSearchSheet::~WvnSongSearchSheet()
{
    // The controller is null if start() was never called.
    if (m_ctl)
        m_ctl->setAdapter(nullptr);
    m_ctl.reset();
}

// The source list is read only during this call and its pointer is not kept, so it may go away
// while the sheet is open. With a null source the switches keep their defaults.
void WvnSongSearchSheet::start(PlaylistEntity_c list, const WvnPlaylistSongs *from)
{
    m_list = std::move(list);
    MyListOptions_c o;
    o.layoutType = std::nullopt;
    o.onInitFun = [](MyListBaseStore &c) { WvnPlaylistSongs::initControllerWorker(c); };
    m_ctl = WvnPlaylistSongs::makeController(m_list.song, std::move(o));
    WvnPlaylistSongs::Options opt;
    if (from) {
        const auto &f = from->options();
        opt.sw.enable_addToPlaylist = f.sw.enable_addToPlaylist;
        opt.sw.enable_addToOther = f.sw.enable_addToOther;
        opt.sw.enable_download = f.sw.enable_download;
        opt.removeTipTitle = f.removeTipTitle;
        // Removing a found song runs the source list's own removal, so it acts on that list and
        // not just on the results.
        opt.onItemRemoveDo = f.onItemRemoveDo;
    }
    // Set after the copying, so these hold whatever the source list allows; without enable_search
    // off, the results could open another search over themselves.
    opt.sw.enableDrop = false;
    opt.sw.enable_search = false;
    opt.sw.enable_itemBind = false;
    opt.onEditSave = MyListCtrlBtn_c<WvnPlaylistSongs::SaveFn>{MyListCtrlBtnState_e::Show, std::nullopt};
    opt.onReflush = MyListEvent_c<WvnPlaylistSongs::ReflushFn>{MyListEventState_e::Disable, std::nullopt};
    m_results = std::make_unique<WvnPlaylistSongs>(m_ctl.get(), m_list, std::move(opt));
    m_history.load();
}

void WvnSongSearchSheet::setText(const QString &t)
{
    // An unchanged text sends no signal, which keeps a text field bound in both directions from
    // echoing.
    if (t == m_text)
        return;
    m_text = t;
    emit textChanged();
}

// Each search starts from the full m_list, so a second keyword does not narrow the first one's
// results. Before start() has run, the text only goes into the history.
void WvnSongSearchSheet::search()
{
    m_history.add(m_text);
    if (m_results)
        m_results->showSearch(m_list.song, m_text);
}

void WvnSongSearchSheet::searchFor(const QString &t)
{
    // The text must be set first, since search() reads m_text.
    setText(t);
    search();
}

void WvnSongSearchSheet::showSearchSongs(PlaylistEntity_c list, const WvnPlaylistSongs *from)
{
    auto *sheet = new WvnSongSearchSheet(&MySheets::get());
    sheet->start(std::move(list), from);
    MyBottomSheetOptions options;
    options.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    options.contentProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet)}};
    // The pointer and options are passed as parameters so they live in the coroutine's frame;
    // captures would be gone with the temporary lambda once it suspends.
    detach([](QPointer<WvnSongSearchSheet> sheet, MyBottomSheetOptions options) -> QCoro::Task<> {
        auto showing = MySheets::showBottomSheet(QStringLiteral("搜索歌曲"),
            songListQml(QStringLiteral("SongSearchContent.qml")), std::move(options));
        co_await showing;
        if (sheet)
            sheet->deleteLater();
    }(sheet, std::move(options)), "SongBottomSheet.showSearchSongs");
}

// ---------------------------------------------------------------- ports

void wvnInstallSongListPorts(PlaylistStore *playlists)
{
    // Fills in the shared ports that the lists read when a row is tapped. The adding and song-info
    // ports are not set here, and MySongDirList leaves out their rows while they are empty.
    WvnSongListPorts &p = WvnSongListPorts::get();
    p.openUrl = [](QString url) {
        // The prefix "route:" has 6 characters, so "route:settings" opens the page "settings"
        // inside the app; other addresses go to the desktop's handler.
        if (url.startsWith(QLatin1String("route:")))
            detach(dropResult(WvnRoute_c::toNamed(url.mid(6), {})), "PlaylistSongs.route");
        else
            QDesktopServices::openUrl(QUrl(url));
    };
    p.showSearch = [](PlaylistEntity_c list, const WvnPlaylistSongs *from) {
        WvnSongSearchSheet::showSearchSongs(std::move(list), from);
    };
    // Holds the store weakly, because the ports can outlive it. Without a store or a player there
    // is nothing to look up, and the answer is true.
    p.clearAudioCache = [held = QPointer<PlaylistStore>(playlists)](SongAudioSrc_c audio) -> QCoro::Task<bool> {
        PlaylistStore *store = held;
        if (!store || !store->player)
            co_return true;
        WvnAudioPlayer_c *player = store->player;
        // Computed before audio is moved into the lookup, and needed again to remove the cache
        // entry.
        const qint64 key = SourceResolver::srcKeyOf(audio);
        auto looking = player->tryGetCacheSrc(std::move(audio), key, true, true);
        const WvnAudioPlayer_c::CacheSrc found = co_await looking;
        const QStringList toasts = WvnPlaylistSongs::deleteCachedCopies(found.audio, found.video);
        for (const QString &t : toasts)
            MyPopup::showSWinToast(t);
        // The toasts double as the result: exactly the one "not cached" message means nothing was
        // found, and anything else counts as cached.
        const bool cached = toasts != QStringList{WvnPlaylistSongs::notCachedTip()};
        // the entry goes with its files, so no later lookup points at what was deleted
        if (cached && player->ports().src) {
            auto forgetting = player->ports().src->audioCache().removeEntry(key);
            co_await forgetting;
        }
        co_return cached;
    };
    p.showSort = [](MySortOrder_e order, WvnLocalFileSortType_e key) {
        return WvnSongSortSheet::showSortSongs(order, key);
    };
}
