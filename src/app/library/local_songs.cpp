/*
 * Runs the local songs page: it loads or rescans the library's songs, shows them as a flat list or
 * grouped by folder, artist and album, and lets the user play, sort, ignore or delete them. The
 * library's localSongsList is the source, and the page's lists are copies refreshed from it.
 * Ignoring and deleting share one path: snapshot the stored list, change it in memory, save it,
 * and put the snapshot back if the save fails. The library and its scans can outlive the page, so
 * the coroutines test an alive token or a QPointer again after waiting.
 */
#include "app/library/local_songs.h"

#include "platform/file_shell.h"
#include "platform/volumes.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/files.h"
#include "quillon/util/global_util.h"
#include "quillon/util/logger.h"
#include "quillon/util/random.h"
#include "quillon/util/settings_rows.h"
#include "store/library/local_library.h"
#include "store/playlists/playlist_store.h"
#include "store/library/songs_category.h"
#include "quillon/util/setting_keys/library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// detach() takes void tasks
template<typename T> QCoro::Task<> dropLocalSongsResult(QCoro::Task<T> task)
{
    // The task is a by-value parameter, so it lives in this coroutine's frame until it has
    // finished; its result is dropped here.
    co_await std::move(task);
}

const QString tipLoading = QStringLiteral("正在扫描本地歌曲...");
const QString tipLoadError = QStringLiteral("扫描失败");
const QString ignoreTitleSongs = QStringLiteral("忽略扫描歌曲");

// Fills in the ports the caller left empty, so a port that was passed in wins. showScanSheet gets
// no default: loadSongs tests for it and emits scanSheetRequested when it is missing.
LocalSongsPorts withDefaults(LocalSongsPorts p, PlaylistStore *queue)
{
    if (!p.confirm)
        p.confirm = [](QString title, QString content) -> QCoro::Task<bool> {
            MyAlertOptions o;
            o.contentStr = std::move(content);
            o.onConfirm = [] { return std::optional<QVariant>(true); };
            auto asking = MySheets::showAlert(std::move(title), o);
            const std::optional<QVariant> answer = co_await asking;
            // An alert closed without confirming gives no value, and that counts as a no.
            co_return answer && answer->toBool();
        };
    if (!p.storagePermission)
        p.storagePermission = []() -> QCoro::Task<bool> { co_return true; };
    // The result is the error text, so an empty optional means the file was removed.
    if (!p.removeFile)
        p.removeFile = [](const QString &path) -> std::optional<QString> {
            QFile f(path);
            if (f.remove())
                return std::nullopt;
            return f.errorString();
        };
    // The queue is captured as a QPointer because the port may be called after the queue is gone;
    // playing then reports false.
    if (!p.play)
        p.play = [queue = QPointer<PlaylistStore>(queue)](PlaylistEntity_c list, SongEntity_c song,
                                                          bool reset) -> QCoro::Task<bool> {
            // This lambda returns a task but is no coroutine itself, so the plain false comes from
            // a small coroutine called on the spot.
            if (!queue)
                return []() -> QCoro::Task<bool> { co_return false; }();
            return queue->play_ssong(std::move(list), std::move(song), true, reset);
        };
    return p;
}

const MyLogger &logOf()
{
    return PlaylistStore::mylog();
}

// Of the same audio sources, by their text forms.
bool sameAudio(const SongEntity_c &a, const SongEntity_c &b)
{
    // Two rows that share a sid but point at other sources differ here, which is what the delete
    // code relies on before it touches a file.
    return a.audioToJson() == b.audioToJson();
}

// The temporary list a category level plays in.
PlaylistEntity_c levelPlaylist(const QList<SongEntity_c> &songs)
{
    // The list carries the temporary pid rather than pidLocalSongs, the pid that selected() and
    // initContentType() look for in the queue.
    PlaylistEntity_c list;
    list.pid = PlaylistEntity_c::pidTemp;
    list.type = 101;
    list.access = 200;
    list.state = 200;
    list.songAvailable = true;
    list.song = songs;
    list.song_num = songs.size();
    return list;
}

} // namespace

// A value outside the three enumerators falls through the switch and gives an empty string.
QString loadLocalSongsTypeText(LoadLocalSongsType_e type)
{
    switch (type) {
    case LoadLocalSongsType_e::TryLoadCache: return QStringLiteral("LoadLocalSongsType_e.TryLoadCache");
    case LoadLocalSongsType_e::ShowPopupScan: return QStringLiteral("LoadLocalSongsType_e.ShowPopupScan");
    case LoadLocalSongsType_e::AutoScan: return QStringLiteral("LoadLocalSongsType_e.AutoScan");
    }
    return {};
}

// Stored codes are one higher than the enum values: code 1 gives value 0 and code 4 gives value 3,
// while 0 or 5 gives nothing. Check a code here before casting it, since the row it was read from
// may hold any number.
std::optional<LocalSongsShowType_e> LocalSongsShowType_c::toEnum(qint64 code)
{
    if (code < 1 || code > 4)
        return std::nullopt;
    return LocalSongsShowType_e(code - 1);
}

// ---------------------------------------------------------------- tip

LocalSongsTip &LocalSongsTip::get()
{
    static LocalSongsTip *tip = new LocalSongsTip(); // lives as long as the process
    return *tip;
}

// The pending timer is cancelled even when the text is unchanged; otherwise an earlier showFor()
// would blank a text that was set again after it.
void LocalSongsTip::set(const QString &text)
{
    m_timer.cancel();
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}

// Shows a text that goes away by itself after tipMs. The text has to be set before the timer
// starts, because set() cancels the timer.
void LocalSongsTip::showFor(const QString &text, std::function<bool()> stillScanning)
{
    set(text);
    m_timer.start(tipMs, [this, stillScanning = std::move(stillScanning)] {
        // While a scan runs the text is left alone, since loadSongs() sets the tip again when the
        // scan ends.
        if (stillScanning && stillScanning())
            return;
        set(QString());
    });
}

// ---------------------------------------------------------------- the page

QList<MyListRole_c<SongEntity_c>> WvnLocalSongs::songRoles()
{
    using S = SongEntity_c;
    // Starts from the roles of ordinary playlists and appends the ones the local page needs, so
    // the shared rows find the roles they know.
    QList<MyListRole_c<SongEntity_c>> roles = WvnPlaylistSongs::roles();
    roles << MyListRole_c<S>{"sid", [](const S &s) { return QVariant(s.sid); }}
          << MyListRole_c<S>{"path", [](const S &s) { return QVariant(firstPath(s)); }}
          << MyListRole_c<S>{"hasMd5", [](const S &s) {
                 // False for a song without a source, without info, without a hash, or with an
                 // empty hash; each level is tested before the next one is read.
                 return QVariant(!s.audio.isEmpty() && s.audio.first().info && s.audio.first().info->hash_md5
                                 && !s.audio.first().info->hash_md5->isEmpty());
             }};
    return roles;
}

// Sorts by track number, with songs that have none at the end. The sort is stable, so equal or
// missing tracks keep their order: tracks 3, none, 1 become 1, 3, none.
QList<SongEntity_c> WvnLocalSongs::byTrack(QList<SongEntity_c> songs)
{
    std::stable_sort(songs.begin(), songs.end(), [](const SongEntity_c &a, const SongEntity_c &b) {
        // Two songs without a track compare as equal here, neither before the other, which
        // std::stable_sort needs for a consistent order.
        if (!a.info.track || !b.info.track)
            return a.info.track.has_value() && !b.info.track.has_value();
        return *a.info.track < *b.info.track;
    });
    return songs;
}

// Puts folders before files, then orders by track, then by name. The track comes from an entry's
// own song; the album folders built in initCategorayRoot() set none, so they end up ordered by
// name.
QList<MyDirEntity_c> WvnLocalSongs::albumOrder(QList<MyDirEntity_c> entries)
{
    const auto trackOf = [](const MyDirEntity_c &e) { return e.song ? e.song->info.track : std::nullopt; };
    return MyGlobalUtil_c::mergeSort<MyDirEntity_c>(entries, [&trackOf](const MyDirEntity_c &a, const MyDirEntity_c &b) {
        if (a.kind != b.kind)
            return a.kind == MyDirType_e::Dir ? -1 : 1;
        const std::optional<qint64> ta = trackOf(a);
        const std::optional<qint64> tb = trackOf(b);
        if (ta && tb && *ta != *tb)
            return *ta < *tb ? -1 : 1;
        // Exactly one side has a track, and that side goes first. Equal tracks, or none on both
        // sides, fall through to the name.
        if (ta.has_value() != tb.has_value())
            return ta ? -1 : 1;
        return MyGlobalUtil_c::stringCompareToWithNum(a.name, b.name);
    });
}

// The first source stands for the song's file: it is the path that gets ignored, deleted or
// revealed, and together with the sid it identifies a row. A song without sources gives an empty
// string, which callers test before using it as a path.
QString WvnLocalSongs::firstPath(const SongEntity_c &song)
{
    return song.audio.isEmpty() ? QString() : song.audio.first().src;
}

// Builds the song store first, then the view that works on it, then the three category lists,
// which share one ignore action and one play action. The hooks carry an alive token because lists
// and menus may call them late.
WvnLocalSongs::WvnLocalSongs(LocalLibrary *library, PlaylistStore *queue, LocalSongsPorts ports, QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_queue(queue)
    , m_ports(withDefaults(std::move(ports), queue))
{
    MyListOptions_c options;
    options.layoutType = MyListLayoutType_e::ListBox;
    options.onInitFun = [](MyListBaseStore &c) { WvnPlaylistSongs::initControllerWorker(c); };
    // A library that has loaded already fills the rows at once; otherwise they stay empty until
    // the load begun by start() delivers.
    m_songs = std::make_unique<MyListStore<SongEntity_c>>(songRoles(),
        library && library->localSongsList.songAvailable ? library->localSongsList.song : QList<SongEntity_c>(),
        options);
    connect(m_songs.get(), &MyListBaseStore::changed, this, &WvnLocalSongs::songsChanged);

    const auto alive = m_alive.watch();
    WvnPlaylistSongs::Options songOptions;
    songOptions.sw.enableDrop = false;
    songOptions.sw.enable_download = false;
    songOptions.sw.enable_itemScript = false;
    songOptions.sw.enable_addToOther = true;
    songOptions.removeTipTitle = ignoreTitleSongs;
    songOptions.positionBtnTitle = QStringLiteral("滚动到正在播放的歌曲");
    // The store is handed through because the row may be removed in a search's list instead of the
    // tab's own; ignoreOne() handles both.
    songOptions.onItemRemoveDo = [this, alive](WvnSongListStore &store, SongEntity_c song, int index) -> QCoro::Task<bool> {
        if (!alive)
            co_return false;
        auto ignoring = ignoreOne(store, std::move(song), index);
        co_return co_await ignoring;
    };
    // leaving edit mode keeps the order shown; nothing of the list is stored
    songOptions.onEditSave = MyListCtrlBtn_c<WvnPlaylistSongs::SaveFn>{MyListCtrlBtnState_e::Show, std::nullopt};
    m_songsView = std::make_unique<WvnPlaylistLocalSongs>(*this, m_songs.get(),
        library ? library->localSongsList : PlaylistEntity_c(), std::move(songOptions));

    const auto ignore = [this, alive](MySongDirList &list, QList<int> checks)
        -> QCoro::Task<std::optional<MyListCtrlBehavior_e>> {
        if (!alive)
            co_return std::nullopt;
        auto ignoring = ignoreEntries(list, std::move(checks));
        co_return co_await ignoring;
    };
    MyDirBrowser::Options dirOptions;
    // A tap inside a category plays the songs of that level as a temporary list, starting at the
    // tapped one. An index outside the level is dropped.
    dirOptions.onPlay = [this, alive](QList<SongEntity_c> songs, int index) {
        if (!alive || index < 0 || index >= songs.size())
            return;
        detach(dropLocalSongsResult(playIn(levelPlaylist(songs), songs[index], false)), "MySongDirList.play");
    };
    // Kept so that newSearchList() can give a search the same actions as the tab it started from.
    m_ignoreAction = ignore;
    m_dirOptions = dirOptions;
    m_folders = std::make_unique<MySongDirList>(LocalSongsShowType_e::Folders, queue, ignore,
        QStringLiteral("忽略扫描选中项"), dirOptions);
    m_artists = std::make_unique<MySongDirList>(LocalSongsShowType_e::Aritsts, queue, ignore,
        QStringLiteral("忽略选中项"), dirOptions);
    m_albums = std::make_unique<MySongDirList>(LocalSongsShowType_e::Album, queue, ignore,
        QStringLiteral("忽略选中项"), dirOptions);
    m_files = std::make_unique<LocalSongFiles>(*this);
}

WvnLocalSongs::~WvnLocalSongs()
{
    // Set before anything is torn down, so that code testing m_closed stops.
    m_closed = true;
    m_files.reset(); // its steps stop before the songs they act on go
    // the lists go before their hooks
    m_folders.reset();
    m_artists.reset();
    m_albums.reset();
    // The store still points at m_songsView as its adapter, so the link is cut before the view is
    // destroyed. The store goes last because the view was built on it.
    m_songs->setAdapter(nullptr);
    m_songsView.reset();
    m_songs.reset();
}

// Makes a list for searching inside one category tab, with that tab's type, actions and titles.
// The new list is handed owner as its parent; without a source list there is nothing to search and
// the result is null.
MySongDirList *WvnLocalSongs::newSearchList(MySongDirList *from, QObject *owner)
{
    if (!from)
        return nullptr;
    auto *list = new MySongDirList(from->showType(), m_queue, m_ignoreAction, from->ignoreTitle(), m_dirOptions, owner);
    // the search starts over what the tab shows; its root is the tab's open folder
    MyDirEntity_c root = from->stack().current();
    // The search starts from its own copy of the entries shown, so replacing its rows does not
    // replace the tab's.
    root.children = std::make_shared<QList<MyDirEntity_c>>(from->store().list());
    list->initDo(std::move(root));
    WvnPlaylistSongs::initControllerWorker(*list->list());
    return list;
}

// Starts two flows that run side by side: the stored list is read after firstLoadDelayMs, while
// the last used tab is restored as soon as the library has a list. The second polls for the first
// one's result, so their order does not matter.
void WvnLocalSongs::start()
{
    const auto alive = m_alive.watch();
    m_firstLoad.start(firstLoadDelayMs, [this, alive] {
        if (!alive || m_closed)
            return;
        detach(dropLocalSongsResult(loadSongs(this, m_library, LoadLocalSongsType_e::TryLoadCache)), "LocalSongs.loadSongs");
    });
    detach(initContentType(), "LocalSongsPage.initContentType");
}

// Stops the delayed load and the tab restore. A load already running goes on, since it reaches the
// page through a QPointer and needs no open page to finish.
void WvnLocalSongs::close()
{
    m_closed = true;
    m_firstLoad.cancel();
}

void WvnLocalSongs::setScanning(bool on)
{
    if (m_isScanning == on)
        return;
    m_isScanning = on;
    emit isScanningChanged();
}

// Replaces the rows with the library's current list. Call it after a change to that list, as the
// page holds its own copy; without a library the rows stay as they are.
void WvnLocalSongs::takeLibrarySongs()
{
    if (m_library)
        m_songs->update_list(m_library->localSongsList.song);
}

// Takes the load type as a plain number, so 0 to 2 is checked before the cast. A request made
// while this page is scanning is dropped, not queued.
void WvnLocalSongs::requestLoad(int type)
{
    if (m_isScanning || type < 0 || type > 2)
        return;
    detach(dropLocalSongsResult(loadSongs(this, m_library, LoadLocalSongsType_e(type))), "LocalSongs.loadSongs");
}

// Reads the stored list, opens the scan sheet or scans, depending on type. It touches the page
// only through view, so the work can finish after the page has gone. The result is the load's own
// answer; it is empty when there was nothing to load, when just the sheet was opened, or when
// reading the stored list threw.
QCoro::Task<std::optional<bool>> WvnLocalSongs::loadSongs(QPointer<WvnLocalSongs> view, LocalLibrary *library,
                                                          LoadLocalSongsType_e type)
{
    if (!library)
        co_return std::nullopt;
    QPointer<LocalLibrary> lib = library;
    LocalSongsTip &tip = LocalSongsTip::get();
    LocalSongsLoadOptions options;
    // The library may call this during the load; no list at all empties the rows, as an empty list
    // does.
    options.onUpdateList = [view](const std::optional<QList<SongEntity_c>> &songs) {
        if (view)
            view->m_songs->update_list(songs.value_or(QList<SongEntity_c>()));
    };
    // Makes the test handed to the tip. It asks the page at the moment the timer fires, so a scan
    // begun in between is noticed; a page that has gone counts as not scanning.
    const auto scanningOf = [view] { return std::function<bool()>([view] { return view && view->m_isScanning; }); };

    // This type scans nothing by itself: it shows the sheet, and the sheet starts the scan. With a
    // port the configuration is saved here once the sheet is done.
    if (type == LoadLocalSongsType_e::ShowPopupScan) {
        if (view && view->m_ports.showScanSheet) {
            auto showing = view->m_ports.showScanSheet();
            co_await showing;
        } else if (view) {
            emit view->scanSheetRequested(); // the page's sheet saves the configuration as it closes
            co_return std::nullopt;
        }
        // The library is tested again because it may have been destroyed while the sheet was open.
        if (lib)
            lib->saveLocalSongsConfig();
        co_return std::nullopt;
    }

    if (type == LoadLocalSongsType_e::TryLoadCache) {
        // The list is already in memory, so it is taken without a read or a scanning tip.
        if (lib->localSongsList.songAvailable && !lib->isLoadingLocalSongs()) {
            if (view)
                view->takeLibrarySongs();
            co_return std::nullopt;
        }
        if (view)
            view->setScanning(true);
        tip.set(tipLoading);
        // Asks the library for its stored list without scanning folders.
        options.doScan = false;
        try {
            auto loading = lib->load_localSongs(SongHashCalcType_e::None, false, true, options);
            const bool ok = co_await loading;
            tip.set(QString());
            if (view) {
                view->setScanning(false);
                if (ok && lib)
                    view->takeLibrarySongs();
            }
            co_return ok;
        } catch (const std::exception &e) {
            logOf().severe(MyLogItem(QStringLiteral("扫描本地歌曲失败"), {QString::fromUtf8(e.what())}));
            // The scanning flag is cleared right after this, well before the timer asks for it, so
            // the error text goes away after tipMs unless another scan is running by then.
            tip.showFor(tipLoadError, scanningOf());
            if (view)
                view->setScanning(false);
            co_return std::nullopt;
        }
    }

    // AutoScan
    if (view)
        view->setScanning(true);
    tip.set(tipLoading);
    options.incrementScan = true;
    bool ok = false;
    try {
        // The kind of hash comes from the saved configuration here, whereas reading the stored
        // list above asks for none.
        auto scanning = lib->load_localSongs(lib->localFileConfig->calcHashType, true, false, options);
        ok = co_await scanning;
    } catch (const std::exception &e) {
        // A scan that throws is logged and then goes on to the common end below with ok still
        // false, so the tip and the scanning flag are settled there as well.
        logOf().severe(MyLogItem(QStringLiteral("扫描本地歌曲失败"), {QString::fromUtf8(e.what())}));
    }
    tip.set(QString());
    // The tip outlives the page, so the summary is put there only while a page exists; otherwise
    // the tip stays blank.
    if (view) {
        // what the scan did stays readable until the next scan
        tip.set(lib ? lib->lastScan().summary(ok) : tipLoadError);
        view->setScanning(false);
        if (ok && lib)
            view->takeLibrarySongs();
    }
    co_return ok;
}

// ---------------------------------------------------------------- tabs

void WvnLocalSongs::setShowType(LocalSongsShowType_e type)
{
    // Changes what the page shows and nothing else; remembering the tab is the separate job of
    // writeShowType().
    if (m_showType == type)
        return;
    m_showType = type;
    emit showTypeChanged();
}

namespace {
void writeShowType(LocalSongsShowType_e type)
{
    // Stores the tab as the text of its code, which initContentType() reads back. The write runs
    // on its own, and without a settings port the choice is not remembered.
    if (ISettingsRowsPort *rows = ISettingsRowsPort::get())
        detach(dropLocalSongsResult(rows->setRow(WvnSettingKey::LocalSongsShowType,
                                       QString::number(LocalSongsShowType_c::toCode(type)))),
               "LocalSongsPage.writeShowType");
}
} // namespace

// 1 to 3 open a category tab; 0 and numbers out of range lead to the songs tab, so a bad number
// cannot reach the cast.
void WvnLocalSongs::clickTo(int showType)
{
    if (showType <= 0 || showType > 3) {
        clickToSongs();
        return;
    }
    detach(clickToCategory(LocalSongsShowType_e(showType)), "LocalSongsPage.clickTo");
}

void WvnLocalSongs::clickToSongs()
{
    setShowType(LocalSongsShowType_e::Songs);
    writeShowType(LocalSongsShowType_e::Songs);
}

// Switches to a category tab and builds its content. It refuses while the library is loading,
// because the categories are made from the library's list and would be built from an unfinished
// one.
QCoro::Task<> WvnLocalSongs::clickToCategory(LocalSongsShowType_e type)
{
    if (m_library && m_library->isLoadingLocalSongs()) {
        MyPopup::showSWinToast(QStringLiteral("请等待扫描本地歌曲完成..."));
        co_return;
    }
    // A tap on the tab already open does not rebuild it, so the folder the user is in stays open.
    if (m_showType == type)
        co_return;
    // The tab changes before its content is built, so the user sees the placeholder rows instead
    // of a late switch.
    setShowType(type);
    writeShowType(type);
    auto building = initCategorayRoot(type);
    co_await building;
}

// The songs tab gives null because its rows live in m_songs, not in a directory list; callers have
// to test for it.
MySongDirList *WvnLocalSongs::listOf(LocalSongsShowType_e type) const
{
    switch (type) {
    case LocalSongsShowType_e::Folders: return m_folders.get();
    case LocalSongsShowType_e::Aritsts: return m_artists.get();
    case LocalSongsShowType_e::Album: return m_albums.get();
    case LocalSongsShowType_e::Songs: break;
    }
    return nullptr;
}

// The groupings belong to the library, not to the page, so they can still be loaded when the page
// is opened again. Null means the songs tab or no library.
WvnSongsCategory_c *WvnLocalSongs::categoryOf(LocalSongsShowType_e type) const
{
    if (!m_library)
        return nullptr;
    switch (type) {
    case LocalSongsShowType_e::Folders: return &m_library->folderCategory;
    case LocalSongsShowType_e::Aritsts: return &m_library->artistCategory;
    case LocalSongsShowType_e::Album: return &m_library->albumCategory;
    case LocalSongsShowType_e::Songs: break;
    }
    return nullptr;
}

// Brings back the tab used last time, once the library has songs to show in it. If the list is
// empty, or the stored text is missing or unreadable, the current tab stays.
QCoro::Task<> WvnLocalSongs::initContentType()
{
    const auto alive = m_alive.watch();
    while (true) {
        // The alive token is tested first, since after a sleep the members may be gone and must
        // not be read.
        if (!alive || m_closed || !m_library)
            co_return;
        if (m_library->localSongsList.songAvailable && !m_library->isLoadingLocalSongs())
            break;
        // The library is polled here rather than awaited, so a list loaded by somebody else ends
        // the wait just as well.
        co_await Clock::sleep(std::chrono::milliseconds(restorePollMs));
    }
    if (m_library->localSongsList.song.isEmpty())
        co_return;
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    if (!rows)
        co_return;
    auto reading = rows->getRow(WvnSettingKey::LocalSongsShowType);
    const std::optional<QString> text = co_await reading;
    if (!alive || m_closed || !text)
        co_return;
    bool ok = false;
    const qint64 code = text->trimmed().toLongLong(&ok);
    // The text "3" becomes code 3 and so enum value 2; "x" or "9" gives no type.
    const std::optional<LocalSongsShowType_e> type = ok ? LocalSongsShowType_c::toEnum(code) : std::nullopt;
    if (!type || *type == LocalSongsShowType_e::Songs) {
        // the songs tab: once the page has come in, the list goes to the playing song
        // when the queue plays the local list
        if (!type)
            co_return;
        co_await Clock::sleep(std::chrono::milliseconds(firstLoadDelayMs));
        if (!alive || m_closed)
            co_return;
        // The list scrolls only if the queue is playing the local list itself; a song played from
        // another playlist leaves the position alone.
        if (m_queue && m_queue->doScrollToSSong && m_queue->slistPid() == PlaylistEntity_c::pidLocalSongs) {
            // The sid is copied into the test, so the test does not depend on the queue still
            // being there, or on the same song, when it runs.
            const qint64 sid = m_queue->ssongSid();
            m_songs->scrollToFirstWhen([sid](const SongEntity_c &s, int) { return s.sid == sid; });
        }
        co_return;
    }
    auto switching = clickToCategory(*type);
    co_await switching;
}

// Builds the top level of a category tab: one folder entry for each key of the grouping, holding
// its songs twice, as a plain list for actions on the whole folder and as file entries to open.
// Nothing happens for the songs tab or without a library.
QCoro::Task<> WvnLocalSongs::initCategorayRoot(LocalSongsShowType_e type)
{
    MySongDirList *list = listOf(type);
    WvnSongsCategory_c *category = categoryOf(type);
    if (!list || !category)
        co_return;
    const auto alive = m_alive.watch();
    QPointer<LocalLibrary> lib = m_library;
    // Placeholder rows cover the time until initDo() has the real ones.
    list->list()->setIsAllShimmer(true);
    // A grouping is loaded once and then reused until clearCategories() resets it.
    if (!category->isLoaded()) {
        auto loading = category->loadMap();
        co_await loading;
        if (!alive || !lib)
            co_return;
    }
    // The songs are filed from the list as it is now, after the wait, so a change made while the
    // map was loading is included.
    category->fileFrom(lib->localSongsList.song);
    MyDirEntity_c root;
    root.kind = MyDirType_e::Dir;
    QList<MyDirEntity_c> entries;
    for (const QString &key : category->names()) {
        MyDirEntity_c e;
        e.entryId = key;
        // Folder keys are paths: the row shows the last part, while entryId keeps the whole path,
        // which ignoreEntries() later adds to the ignored paths. For /music/live the row reads
        // live. If no name can be cut out, the key itself is shown.
        e.name = type == LocalSongsShowType_e::Folders ? MyFiles::getFileName(key) : key;
        if (e.name.isEmpty())
            e.name = key;
        e.kind = MyDirType_e::Dir;
        // Albums list their songs by track number; the other groupings keep the order of the
        // library's list.
        const QList<SongEntity_c> songs = type == LocalSongsShowType_e::Album ? byTrack(category->songsOf(key))
                                                                              : category->songsOf(key);
        e.songs = std::make_shared<QList<SongEntity_c>>(songs);
        auto children = std::make_shared<QList<MyDirEntity_c>>();
        children->reserve(songs.size());
        for (const SongEntity_c &s : songs) {
            MyDirEntity_c c;
            // The file's path is its id, so ignoring a single song inside a folder adds that
            // file's path rather than the folder's.
            c.entryId = firstPath(s);
            c.name = s.name;
            c.kind = MyDirType_e::File;
            c.song = s;
            children->append(std::move(c));
        }
        e.children = std::move(children);
        entries << std::move(e);
    }
    root.children = std::make_shared<QList<MyDirEntity_c>>(type == LocalSongsShowType_e::Album
            ? albumOrder(std::move(entries))
            : MyDirEntity_c::sortList(std::move(entries)));
    list->initDo(std::move(root));
    list->list()->setIsAllShimmer(false);
}

// ---------------------------------------------------------------- ignoring

QCoro::Task<bool> WvnLocalSongs::saveOrRestore(QList<SongEntity_c> stored, bool storedAvailable)
{
    QPointer<LocalLibrary> lib = m_library;
    if (!lib)
        co_return false;
    const auto alive = m_alive.watch();
    auto saving = lib->saveLocalSonglist();
    const bool saved = co_await saving;
    if (saved || !lib)
        co_return saved;
    // the list shown stays the one stored
    logOf().severe(MyLogItem(QStringLiteral("保存本地歌曲列表失败"), {QString::number(stored.size())}));
    // A list that was not available before is restored as no list instead of an empty one, because
    // other code here tells the two apart through songAvailable.
    if (storedAvailable)
        lib->localSongsList.setSongs(stored);
    else
        lib->localSongsList.setSongs(std::nullopt);
    lib->localSongsList.song_num = lib->localSongsList.song.size();
    // The songs tab gets its old rows back here, so callers need to restore just the other lists
    // they changed.
    if (alive)
        takeLibrarySongs();
    co_return false;
}

// To be called once songs have left the stored list: the groupings still name them and have to be
// loaded again before the next tab is built.
void WvnLocalSongs::clearCategories()
{
    if (!m_library)
        return;
    for (WvnSongsCategory_c *c : {&m_library->folderCategory, &m_library->artistCategory, &m_library->albumCategory})
        c->clearLoad();
}

// Ignores the ticked entries of a category tab or its search: their songs leave the library's
// list, and their paths join the ignored ones so later scans pass over them. The list is saved
// before the configuration, so a failed save leaves both as they were.
QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnLocalSongs::ignoreEntries(MySongDirList &list, QList<int> checks)
{
    if (!m_library)
        co_return std::nullopt;
    const auto alive = m_alive.watch();
    std::sort(checks.begin(), checks.end());
    const QList<SongEntity_c> stored = m_library->localSongsList.song;
    const bool storedAvailable = m_library->localSongsList.songAvailable;
    const WvnLocalFileConfig_c storedConfig = m_library->localFileConfig;
    const QList<MyDirEntity_c> shownBefore = list.store().list();
    // New paths are collected in a copy, which becomes the library's configuration only after the
    // list has been saved.
    WvnLocalFileConfig_c config = m_library->localFileConfig;
    QList<MyDirEntity_c> shown = list.store().list();
    const bool byFolder = list.showType() == LocalSongsShowType_e::Folders;
    // The indexes are sorted and walked from the highest down, so taking one row does not shift
    // those still to come: with 1 and 3 ticked in A B C D, D goes first, then B, leaving A C.
    for (int k = checks.size() - 1; k >= 0; --k) {
        const int i = checks[k];
        if (i < 0 || i >= shown.size())
            continue;
        const MyDirEntity_c e = shown.takeAt(i);
        QList<SongEntity_c> songs;
        // A file entry stands for one song and a folder entry for the songs inside it; an entry
        // with neither removes nothing from the library.
        if (e.song)
            songs << *e.song;
        else if (e.songs)
            songs = *e.songs;
        for (const SongEntity_c &s : songs)
            m_library->localSongsList.removeFirstSongByAudio(s.audio);
        // In the folder tab the entry's id is a path already, so one ignored path covers a whole
        // folder. An artist or album name is no path, so there the file of each of its songs is
        // added: an album of 12 songs adds up to 12 paths.
        if (byFolder) {
            if (!e.entryId.isEmpty() && !config.ignorePaths.contains(e.entryId))
                config.ignorePaths << e.entryId;
        } else {
            for (const SongEntity_c &s : songs) {
                const QString path = firstPath(s);
                if (!path.isEmpty() && !config.ignorePaths.contains(path))
                    config.ignorePaths << path;
            }
        }
    }
    // the list the user acted on shows what is left; its folder keeps it too
    list.store().update_list(shown);
    m_library->localSongsList.song_num = m_library->localSongsList.song.size();
    takeLibrarySongs();
    // A search's list may be closed while the save runs, so it is held through a QPointer and
    // tested before its rows are put back.
    QPointer<MySongDirList> from = &list;
    auto saving = saveOrRestore(stored, storedAvailable);
    const bool saved = co_await saving;
    if (!alive || !m_library)
        co_return std::nullopt;
    if (!saved) {
        m_library->localFileConfig.assign(storedConfig);
        if (from)
            from->store().update_list(shownBefore);
        MyPopup::showSWinToast(QStringLiteral("忽略失败：保存歌曲列表失败"));
        co_return MyListCtrlBehavior_e::None;
    }
    m_library->localFileConfig.assign(config);
    m_library->saveLocalSongsConfig();
    clearCategories();
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

// Ignores the ticked rows of the songs tab, in the same order of steps as ignoreEntries(). Rows
// are songs here, so the file path of each is what gets ignored.
QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnLocalSongs::onRemoveDo(QList<int> checks)
{
    if (!m_library)
        co_return std::nullopt;
    const auto alive = m_alive.watch();
    std::sort(checks.begin(), checks.end());
    const QList<SongEntity_c> stored = m_library->localSongsList.song;
    const bool storedAvailable = m_library->localSongsList.songAvailable;
    WvnLocalFileConfig_c config = m_library->localFileConfig;
    QList<SongEntity_c> shown = m_songs->list();
    // From the highest index down, so that the rows still to be taken keep their places.
    for (int k = checks.size() - 1; k >= 0; --k) {
        const int i = checks[k];
        if (i < 0 || i >= shown.size())
            continue;
        const SongEntity_c s = shown.takeAt(i);
        const QString path = firstPath(s);
        if (!path.isEmpty() && !config.ignorePaths.contains(path))
            config.ignorePaths << path;
        m_library->localSongsList.removeFirstSongByAudio(s.audio);
    }
    m_songs->update_list(shown);
    m_library->localSongsList.song_num = m_library->localSongsList.song.size();
    auto saving = saveOrRestore(stored, storedAvailable);
    const bool saved = co_await saving;
    if (!alive || !m_library)
        co_return std::nullopt;
    // The rows are back already, put there by saveOrRestore(); the configuration copy is simply
    // dropped.
    if (!saved) {
        MyPopup::showSWinToast(QStringLiteral("忽略失败：保存歌曲列表失败"));
        co_return MyListCtrlBehavior_e::None;
    }
    m_library->localFileConfig.assign(config);
    m_library->saveLocalSongsConfig();
    clearCategories();
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

// ---------------------------------------------------------------- deleting files

LocalSongFiles::LocalSongFiles(WvnLocalSongs &view)
    : m_view(view)
{
}

// Asks mayDelete() first and calls the port just for a file it accepts, so both ways of deleting
// pass the same check. A refusal is logged like a failed removal. True means the file was removed.
bool LocalSongFiles::removeSongFile(const SongEntity_c &song, const QString &path)
{
    const std::optional<QString> error
        = mayDelete(song) ? m_view.m_ports.removeFile(path) : std::optional<QString>(QStringLiteral("不在扫描的文件夹内"));
    if (error)
        logOf().severe(MyLogItem(QStringLiteral("删除歌曲文件失败"), {*error, path}));
    return !error;
}

// A file may be deleted when it is the song's first source, is marked as local, has an absolute
// and normalised path, and lies below one of the scanned folders. One failed condition is enough
// to refuse.
bool LocalSongFiles::mayDelete(const SongEntity_c &song) const
{
    if (!m_view.m_library || song.audio.isEmpty())
        return false;
    const SongAudioSrc_c &src = song.audio.first();
    if (!src.info || src.info->type != MySrcType_e::Local)
        return false;
    const QString path = src.src;
    // Comparing with the cleaned path turns away spellings with dots or doubled separators:
    // /music/../other/a.mp3 cleans to /other/a.mp3, which differs, so it is refused before the
    // folder test.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute() || QDir::cleanPath(path) != path)
        return false;
    // No configured folders means that a scan walks the platform's own roots, so these count
    // instead. If there are none either, nothing may be deleted.
    QStringList roots = m_view.m_library->localFileConfig->paths;
    if (roots.isEmpty())
        roots = Volumes::scanRoots().value_or(QStringList());
    return std::any_of(roots.cbegin(), roots.cend(), [&path](const QString &root) {
        // The folder itself does not count, just what is below it. Its path is cleaned first, so a
        // configured /music/ compares as /music.
        return path != QDir::cleanPath(root) && Volumes::isAtOrBelow(path, QDir::cleanPath(root));
    });
}

// Deletes the files of the ticked songs after one question. A song leaves the list when its file
// was removed or was missing already; a file that could not be removed keeps its row. The stored
// list is saved once at the end, not per file.
QCoro::Task<std::optional<MyListCtrlBehavior_e>> LocalSongFiles::deleteSelectedFiles(QList<int> checks)
{
    if (checks.isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("请选中要删除的本地歌曲"));
        co_return MyListCtrlBehavior_e::OpenAndUpdate;
    }
    const auto alive = m_alive.watch();
    std::sort(checks.begin(), checks.end());
    // the ticked songs themselves: a scan may re-sort the list while the question is open
    QList<SongEntity_c> ticked;
    QString listing;
    for (const int i : std::as_const(checks)) {
        if (i < 0 || i >= m_view.m_songs->count())
            continue;
        ticked << m_view.m_songs->list()[i];
        // The number is the count after adding the song, so the listing starts at 1 and has no
        // gaps when an index was skipped.
        listing += QStringLiteral("%1.%2\n").arg(ticked.size()).arg(ticked.last().name);
    }
    auto asking = m_view.m_ports.confirm(QStringLiteral("是否删除选中的歌曲文件？"),
                                  QStringLiteral("• 这真的会彻底失去它们的！\n") + listing);
    const bool confirmed = co_await asking;
    if (!alive || !confirmed)
        co_return MyListCtrlBehavior_e::None;
    // Permission is requested after the question, so a user who says no is not bothered with it.
    auto permitting = m_view.m_ports.storagePermission();
    const bool permitted = co_await permitting;
    if (!alive)
        co_return std::nullopt;
    if (!permitted) {
        MyPopup::showSWinToast(QStringLiteral("未获得足够的权限"));
        co_return MyListCtrlBehavior_e::None;
    }
    // The loading notice is for 10 songs or more; the closing call further down tests the same
    // number, and the two have to stay equal.
    if (ticked.size() >= 10)
        MyPopup::showEasyLoading(QStringLiteral("正在删除歌曲文件..."));
    int succ = 0;
    int fail = 0;
    int left = 0; // no longer in the list: not touched
    // The snapshot is taken after both waits, so a failed save brings back the list as it was just
    // before deleting, not as it was when the question opened.
    const QList<SongEntity_c> stored = m_view.m_library ? m_view.m_library->localSongsList.song : QList<SongEntity_c>();
    const bool storedAvailable = m_view.m_library && m_view.m_library->localSongsList.songAvailable;
    QList<SongEntity_c> shown = m_view.m_songs->list();
    for (const SongEntity_c &song : std::as_const(ticked)) {
        // Each ticked song is looked up again by sid and sources, because the list may have
        // changed during the questions. One that is gone is counted in left and its file stays.
        const auto at = std::find_if(shown.cbegin(), shown.cend(), [&song](const SongEntity_c &s) {
            return s.sid == song.sid && sameAudio(s, song);
        });
        if (at == shown.cend()) {
            ++left;
            continue;
        }
        const QString path = WvnLocalSongs::firstPath(song);
        // A file that no longer exists counts as a success: there is nothing to remove, and the
        // row should go.
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            if (!removeSongFile(song, path)) {
                ++fail;
                continue;
            }
        }
        shown.erase(at);
        if (m_view.m_library)
            m_view.m_library->localSongsList.removeFirstSongByAudio(song.audio);
        ++succ;
    }
    m_view.m_songs->update_list(shown);
    bool saved = true;
    // If nothing was removed, the stored list is unchanged and there is nothing to save.
    if (succ > 0 && m_view.m_library) {
        m_view.m_library->localSongsList.song_num = m_view.m_library->localSongsList.song.size();
        auto saving = m_view.saveOrRestore(stored, storedAvailable);
        saved = co_await saving;
        if (!alive)
            co_return std::nullopt;
        if (saved)
            m_view.clearCategories();
    }
    if (ticked.size() >= 10)
        MyPopup::closeEasy();
    // The three counts add up to the total: 5 ticked with 3 deleted, 1 failed and 1 no longer
    // listed reads as 5, 3 and 1, followed by the note about the last one.
    QString text = QStringLiteral("共%1 | %2删除成功, %3删除失败").arg(ticked.size()).arg(succ).arg(fail);
    if (left > 0)
        text += QStringLiteral("，%1首已不在列表中").arg(left);
    if (!saved)
        text += QStringLiteral("；保存歌曲列表失败，列表保持原样");
    MyPopup::showSWinToast(text);
    co_return saved ? MyListCtrlBehavior_e::SaveAndUpdate : MyListCtrlBehavior_e::None;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> LocalSongFiles::deleteFileAt(int index)
{
    if (index < 0 || index >= m_view.m_songs->count())
        co_return MyListCtrlBehavior_e::None;
    const SongEntity_c &song = m_view.m_songs->list()[index];
    // The row is turned into sid and path before the first wait, because the index may mean
    // another song afterwards.
    auto deleting = deleteFileOf(song.sid, WvnLocalSongs::firstPath(song));
    co_return co_await deleting;
}

// Finds a song in the rows shown by sid and path together, and returns a copy, which stays valid
// when the list is replaced. Empty when it is not shown now.
std::optional<SongEntity_c> LocalSongFiles::shownSong(qint64 sid, const QString &path) const
{
    for (const SongEntity_c &s : m_view.m_songs->list())
        if (s.sid == sid && WvnLocalSongs::firstPath(s) == path)
            return s;
    return std::nullopt;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> LocalSongFiles::deleteFileOf(qint64 sid, QString path)
{
    // the song the menu was opened on: a scan may have moved or replaced the rows since
    const std::optional<SongEntity_c> asked = shownSong(sid, path);
    if (!asked)
        co_return MyListCtrlBehavior_e::None;
    const auto alive = m_alive.watch();
    auto asking = m_view.m_ports.confirm(QStringLiteral("是否删除该歌曲文件"),
                                  QStringLiteral("• 即将删除歌曲源文件，真的会失去它的！\n• ") + path);
    const bool confirmed = co_await asking;
    if (!alive || !confirmed)
        co_return MyListCtrlBehavior_e::None;
    // found again after the question: gone or changed, nothing is deleted
    const std::optional<SongEntity_c> now = shownSong(sid, path);
    // Sid and path alone could match a row whose other source data changed in the meantime, so the
    // sources are compared with those the user was asked about.
    if (!now || !sameAudio(*now, *asked))
        co_return MyListCtrlBehavior_e::None;
    const SongEntity_c &song = *now;
    auto permitting = m_view.m_ports.storagePermission();
    const bool permitted = co_await permitting;
    if (!alive)
        co_return std::nullopt;
    if (!permitted) {
        MyPopup::showSWinToast(QStringLiteral("未获得足够的权限"));
        co_return MyListCtrlBehavior_e::None;
    }
    // Unlike the deletion of several songs, a missing file ends the action here with a message,
    // and the row stays.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        MyPopup::showSWinToast(QStringLiteral("该歌曲文件不存在"));
        co_return MyListCtrlBehavior_e::None;
    }
    if (!removeSongFile(song, path)) {
        MyPopup::showSWinToast(QStringLiteral("删除失败"));
        co_return MyListCtrlBehavior_e::None;
    }
    // the row may have moved while the alert was open
    QList<SongEntity_c> shown = m_view.m_songs->list();
    // If the row has gone in the meantime the loop finds nothing and the rows stay as they are;
    // the library's list is still updated below.
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i].sid == song.sid && sameAudio(shown[i], song)) {
            shown.removeAt(i);
            break;
        }
    m_view.m_songs->update_list(shown);
    if (m_view.m_library) {
        const QList<SongEntity_c> stored = m_view.m_library->localSongsList.song;
        const bool storedAvailable = m_view.m_library->localSongsList.songAvailable;
        m_view.m_library->localSongsList.removeFirstSongByAudio(song.audio);
        m_view.m_library->localSongsList.song_num = m_view.m_library->localSongsList.song.size();
        auto saving = m_view.saveOrRestore(stored, storedAvailable);
        const bool saved = co_await saving;
        if (!alive)
            co_return std::nullopt;
        // The file cannot be brought back, but saveOrRestore() has put its row back, so the
        // message names both facts.
        if (!saved) {
            MyPopup::showSWinToast(QStringLiteral("文件已删除，但保存歌曲列表失败"));
            co_return MyListCtrlBehavior_e::None;
        }
        m_view.clearCategories();
    }
    MyPopup::showSWinToast(QStringLiteral("已删除"));
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

bool LocalSongFiles::revealAt(int index)
{
    if (index < 0 || index >= m_view.m_songs->count())
        return false;
    const QString path = WvnLocalSongs::firstPath(m_view.m_songs->list()[index]);
    if (path.isEmpty())
        return false;
    IFileShell *shell = IFileShell::get();
    // A registered platform shell is preferred; without one the general helper does it.
    return shell ? shell->revealFile(path) : revealFileInFolder(path);
}

// Builds the two rows about the file, delete and show its location, for the menu of one song. An
// index out of range gives no rows, so the menu just lacks them.
QList<MyListMenuItem_c> LocalSongFiles::fileMenuRows(int index)
{
    if (index < 0 || index >= m_view.m_songs->count())
        return {};
    const SongEntity_c song = m_view.m_songs->list()[index];
    const auto alive = m_alive.watch();
    MyListMenuItem_c remove;
    remove.title = QStringLiteral("删除文件");
    remove.icon = QStringLiteral("delete");
    remove.depict = QStringLiteral("这将把这个歌曲文件删除，而不是移出歌单！");
    // the song of the row the menu opened on, by its identity, not its row
    remove.action = [this, alive, sid = song.sid, path = WvnLocalSongs::firstPath(song)] {
        if (alive)
            detach(dropLocalSongsResult(m_view.m_songs->autoSave([this, sid, path] { return deleteFileOf(sid, path); })),
                   "LocalSongs.deleteFile");
    };
    MyListMenuItem_c where;
    where.title = QStringLiteral("歌曲文件所在位置");
    where.icon = QStringLiteral("cube");
    where.depict = WvnLocalSongs::firstPath(song);
    where.action = [this, alive, index] {
        if (alive)
            revealAt(index);
    };
    return {remove, where};
}

// ---------------------------------------------------------------- the songs list's hooks

QCoro::Task<bool> WvnLocalSongs::playIn(PlaylistEntity_c list, SongEntity_c song, bool reset)
{
    auto playing = m_ports.play(std::move(list), std::move(song), reset);
    co_return co_await playing;
}

// Plays the library's list from its first row, or from a random one when the queue is in random
// mode. The empty list is turned away first, as there would be no row to pick.
void WvnLocalSongs::playAll()
{
    if (!m_library || m_songs->count() == 0)
        return;
    const QList<SongEntity_c> &songs = m_songs->list();
    const bool rand = m_queue && m_queue->get_playModel() == MyPlayModel_e::Rand;
    const int at = rand ? MyRandom::get().nextInt(int(songs.size())) : 0;
    // Passes reset as true, whereas a tap on a row passes false.
    detach(dropLocalSongsResult(playIn(m_library->localSongsList, songs[at], true)), "LocalSongs.play");
}

// A row is marked as playing when the queue holds the local list and its current song has the same
// sid; the same song played from another playlist marks nothing.
bool WvnLocalSongs::selected(int index)
{
    const PlaylistStore *queue = m_queue.data();
    return queue && index >= 0 && index < m_songs->count() && queue->slistPid() == PlaylistEntity_c::pidLocalSongs
        && queue->ssongSid() == m_songs->list()[index].sid;
}

// In edit mode a tap belongs to ticking rows, so nothing is played.
void WvnLocalSongs::onItemTap(int index)
{
    if (!m_library || index < 0 || index >= m_songs->count() || m_songs->isEdit())
        return;
    detach(dropLocalSongsResult(playIn(m_library->localSongsList, m_songs->list()[index], false)), "LocalSongs.play");
}

QCoro::Task<bool> WvnLocalSongs::onReflush()
{
    if (m_isScanning)
        co_return true;
    // With songs in the list a pull rescans directly; an empty list opens the scan sheet instead,
    // where folders can be chosen. The call returns at once, and the scan reports its progress
    // through the scanning flag and the tip.
    requestLoad(int(m_songs->count() > 0 ? LoadLocalSongsType_e::AutoScan : LoadLocalSongsType_e::ShowPopupScan));
    co_return true;
}

// Adds the page's own rows to the menu of the list: rescan and sort at the top, deleting files at
// the bottom.
QList<MyListMenuItem_c> WvnLocalSongs::wrapListMenu(QList<MyListMenuItem_c> entries)
{
    const auto alive = m_alive.watch();
    MyListMenuItem_c rescan;
    rescan.title = QStringLiteral("重新扫描歌曲");
    rescan.icon = QStringLiteral("reload");
    rescan.arrow = true;
    rescan.enabled = !m_isScanning;
    // A disabled row gets no action at all, so triggering it has no effect.
    if (rescan.enabled)
        rescan.action = [this, alive] {
            if (alive)
                requestLoad(int(LoadLocalSongsType_e::ShowPopupScan));
        };
    MyListMenuItem_c sort;
    sort.title = QStringLiteral("排序");
    sort.icon = QStringLiteral("sort_alt");
    sort.depict = QStringLiteral("按 名称、时间或大小 重新排序");
    sort.arrow = true;
    // Sorting needs a dialog from the list ports; without one the row is shown but disabled.
    sort.enabled = !m_isScanning && bool(WvnSongListPorts::get().showSort);
    if (sort.enabled)
        sort.action = [this, alive] {
            if (alive)
                detach(dropLocalSongsResult(sortDo()), "LocalSongs.sort");
        };
    MyListMenuItem_c remove;
    remove.title = QStringLiteral("删除歌曲文件");
    remove.icon = QStringLiteral("delete");
    remove.depict = QStringLiteral("删除选中的本地歌曲源文件");
    remove.action = [this, alive] {
        if (!alive)
            return;
        // The ticks are read when the row is chosen, not when the menu is built, and the copy is
        // what the deletion works on.
        const QList<int> checks = m_songs->checkList();
        detach(dropLocalSongsResult(m_songs->autoSave([this, checks] { return m_files->deleteSelectedFiles(checks); })),
               "LocalSongs.deleteFiles");
    };
    // Sort is prepended first, so rescan ends up above it.
    entries.prepend(sort);
    entries.prepend(rescan);
    entries << remove;
    return entries;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnLocalSongs::sortDo()
{
    const auto &show = WvnSongListPorts::get().showSort;
    if (!m_library || !show)
        co_return std::nullopt;
    const auto alive = m_alive.watch();
    QPointer<LocalLibrary> lib = m_library;
    auto asking = show(lib->localFileConfig->order, lib->localFileConfig->type);
    const auto choice = co_await asking;
    // Closing the dialog without a choice leaves the order as it is.
    if (!choice || !alive || !lib)
        co_return std::nullopt;
    // The library sorts its own list, and the page then takes the result, so both keep the same
    // order.
    lib->setLocalSongSort(choice->first, choice->second);
    takeLibrarySongs();
    co_return MyListCtrlBehavior_e::None;
}

// Ignores one song, from the songs tab or from a search over it. It takes the row out itself and
// answers false on every path, also after success.
QCoro::Task<bool> WvnLocalSongs::ignoreOne(WvnSongListStore &store, SongEntity_c song, int index)
{
    if (!m_library)
        co_return false;
    const auto alive = m_alive.watch();
    const QList<SongEntity_c> stored = m_library->localSongsList.song;
    const bool storedAvailable = m_library->localSongsList.songAvailable;
    // Taken before the row goes, to give a search's list its rows back if the save fails.
    const QList<SongEntity_c> shownBefore = store.list();
    QPointer<WvnSongListStore> from = &store;
    // the row of this song, wherever it stands now
    if (index < 0 || index >= store.count() || store.list()[index].sid != song.sid) {
        // The index is used only if it still points at this song; otherwise the row is searched by
        // sid, and -1 means that it is not shown now.
        index = -1;
        for (int i = 0; i < store.count(); ++i)
            if (store.list()[i].sid == song.sid) {
                index = i;
                break;
            }
    }
    if (index >= 0)
        store.removeAt({index});
    if (&store != m_songs.get()) {
        // a search's list: the tab loses the same song
        QList<SongEntity_c> shown = m_songs->list();
        for (int i = int(shown.size()) - 1; i >= 0; --i)
            if (shown[i].sid == song.sid) {
                shown.removeAt(i);
                m_songs->update_list(shown);
                break;
            }
    }
    m_library->localSongsList.removeFirstSongByAudio(song.audio);
    m_library->localSongsList.song_num = m_library->localSongsList.song.size();
    QPointer<LocalLibrary> lib = m_library;
    const WvnLocalFileConfig_c config = lib->localFileConfig;
    const QString path = firstPath(song);
    auto saving = saveOrRestore(stored, storedAvailable);
    const bool saved = co_await saving;
    if (!alive || !lib)
        co_return false;
    if (!saved) {
        // The songs tab was restored by saveOrRestore(), which knows nothing of a search's list,
        // so that one is put back here if it still exists.
        if (from && from != m_songs.get())
            from->update_list(shownBefore);
        MyPopup::showSWinToast(QStringLiteral("忽略失败：保存歌曲列表失败"));
        co_return false;
    }
    if (!path.isEmpty() && !lib->localFileConfig->ignorePaths.contains(path)) {
        // The configuration is read again after the save, so changes made to it during the wait
        // are kept and just this path is added.
        WvnLocalFileConfig_c now = lib->localFileConfig;
        now.ignorePaths << path;
        lib->localFileConfig.assign(now);
    }
    lib->saveLocalSongsConfig();
    clearCategories();
    co_return false;
}

// ---------------------------------------------------------------- the songs tab's view

WvnPlaylistLocalSongs::WvnPlaylistLocalSongs(WvnLocalSongs &owner, WvnSongListStore *controller, PlaylistEntity_c list,
                                             Options options)
    : WvnPlaylistSongs(controller, std::move(list), std::move(options))
    , m_owner(owner)
{
    controller->setAdapter(this); // the base gave its own hooks while it was being made
}

// Gives the library's list as it is now, since the copy passed to the constructor grows old with
// the first scan; that copy serves when the library is gone.
PlaylistEntity_c WvnPlaylistLocalSongs::playList() const
{
    return m_owner.library() ? m_owner.library()->localSongsList : WvnPlaylistSongs::playList();
}

MyListHooks_c WvnPlaylistLocalSongs::hooks() const
{
    MyListHooks_c h = WvnPlaylistSongs::hooks();
    // Makes the remove button appear in edit mode; the tap reaches onRemoveDo() below, which
    // ignores the rows and deletes no file.
    h.onRemoveDo = MyListCtrlBtnState_e::Show;
    return h;
}

bool WvnPlaylistLocalSongs::selected(int index)
{
    return m_owner.selected(index);
}

void WvnPlaylistLocalSongs::onItemTap(int index)
{
    m_owner.onItemTap(index);
}

QCoro::Task<std::optional<MyListMenuAnswer_c>> WvnPlaylistLocalSongs::onItemMenu(int index, QList<MyListMenuItem_c> entries)
{
    auto base = WvnPlaylistSongs::onItemMenu(index, std::move(entries));
    std::optional<MyListMenuAnswer_c> answer = co_await base;
    // No answer from the base means no menu, so the file rows are not added either.
    if (!answer)
        co_return std::nullopt;
    QList<MyListMenuItem_c> rows = answer->entries.value_or(QList<MyListMenuItem_c>());
    rows << m_owner.files()->fileMenuRows(index);
    answer->entries = rows;
    answer->depict = std::nullopt;
    co_return answer;
}

QCoro::Task<bool> WvnPlaylistLocalSongs::onReflush()
{
    auto running = m_owner.onReflush();
    co_return co_await running;
}

// Hands the ticks to the page, which changes the library's list and the rows together.
QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnPlaylistLocalSongs::onRemoveDo(QList<int> checks)
{
    auto running = m_owner.onRemoveDo(std::move(checks));
    co_return co_await running;
}

QCoro::Task<std::optional<QList<MyListMenuItem_c>>> WvnPlaylistLocalSongs::onMenuTap(QList<MyListMenuItem_c> entries,
                                                                                     bool isEdit)
{
    auto base = WvnPlaylistSongs::onMenuTap(std::move(entries), isEdit);
    std::optional<QList<MyListMenuItem_c>> rows = co_await base;
    // If the base gives no rows the page still adds its own, so rescanning and deleting stay
    // reachable.
    co_return m_owner.wrapListMenu(rows.value_or(QList<MyListMenuItem_c>()));
}
