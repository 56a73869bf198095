/*
 * Shows local songs as a tree of folders already held in memory, on top of the generic folder
 * browser. initDo puts in the root, taps open a level or play a song, and search swaps the entries
 * in the store while the level stack stays as it was. The menus turn entries into songs and hand
 * them to whichever functions are installed in WvnSongListPorts; removal goes to the ignore
 * callback given at construction. Positions can go stale while a question is open, so the ignore
 * row looks its entry up again by id, and stored callbacks check m_alive before they touch the
 * list.
 */
#include "app/library/song_dir_list.h"

#include "app/library/local_songs.h"

#include "quillon/componets/global/list_prompts.h"
#include "quillon/manager/popup.h"
#include "store/playlists/playlist_store.h"
#include "store/playlists/song_list.h"

namespace {

// detach() takes void tasks
template<typename T> QCoro::Task<> dropDirListResult(QCoro::Task<T> task)
{
    // The task was taken by value, so this coroutine's frame owns it until it finishes; its result
    // is dropped here.
    co_await std::move(task);
}

// A folder without children loads as an empty list, not as nullopt.
MyDirBrowser::Loader childrenLoader()
{
    // the page builds every level at once; a folder shows what it holds
    return [](MyDirEntity_c folder) -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
        co_return folder.children ? *folder.children : QList<MyDirEntity_c>();
    };
}
} // namespace

MySongDirList::MySongDirList(LocalSongsShowType_e type, PlaylistStore *queue, IgnoreAction ignore,
                             QString ignoreTitle, Options options, QObject *parent)
    : MyDirBrowser(MyDirEntity_c{}, childrenLoader(), [&options] {
          // Set inside the base's initialiser because the base takes the options before this
          // constructor's body runs. Both values replace whatever the caller passed.
          options.path = PathStyle::SecondName;
          options.enableDownload = false;
          return std::move(options);
      }(), parent)
    , m_type(type)
    , m_queue(queue)
    , m_ignore(std::move(ignore))
    , m_ignoreTitle(std::move(ignoreTitle))
{
    // While a base constructor runs, virtual calls reach the base's versions, so the overrides of
    // this class, hooks() among them, count only from here on.
    list()->setAdapter(this); // the base took its own hooks while it was being made
}

// The constructor hands the base an empty root, so the list has no entries of its own until this
// is called.
void MySongDirList::initDo(MyDirEntity_c root)
{
    resetRoot(std::move(root));
}

// The search runs over the entries in the store, not over the whole level. After "ab" has narrowed
// 50 entries to 5, a search for "c" looks at those 5 only; to widen it again, call with an empty
// keyword first.
void MySongDirList::search(const QString &keyword)
{
    const QList<MyDirEntity_c> shown = store().list();
    if (keyword.isEmpty()) {
        // The level's full entries come from the stack, since the store may hold only the matches
        // of an earlier search.
        const MyDirEntity_c &top = stack().current();
        store().update_list(top.children ? *top.children : QList<MyDirEntity_c>());
        return;
    }
    store().update_list(MyDirEntity_c::searchSongs(shown, keyword));
}

// On the folders tab an entry with id "/music/a" and 12 songs gives two lines, "• /music/a" and "•
// 包含12首歌曲"; on the other tabs it gives just the second. Outside the folders tab an entry without
// songs gives an empty text.
QString MySongDirList::itemDepict(int index) const
{
    if (index < 0 || index >= store().count())
        return {};
    const MyDirEntity_c &e = store().list()[index];
    QString text;
    if (m_type == LocalSongsShowType_e::Folders)
        text = QStringLiteral("• ") + e.entryId;
    if (e.songs && !e.songs->isEmpty()) {
        if (!text.isEmpty())
            text += u'\n';
        text += QStringLiteral("• 包含%1首歌曲").arg(e.songs->size());
    }
    return text;
}

MyListHooks_c MySongDirList::hooks() const
{
    // Starts from the base's hooks, so those not set below keep the browser's behaviour.
    MyListHooks_c h = MyDirBrowser::hooks();
    h.onRemoveDo = MyListCtrlBtnState_e::Show;
    h.onItemMenu = MyListCtrlBtnState_e::Show;
    h.selected = true;
    h.onPositionTap = MyListCtrlBtnState_e::Show;
    h.removeTipTitle = m_ignoreTitle;
    h.positionBtnTitle = QStringLiteral("滚动到正在播放的歌曲");
    return h;
}

// Text for the confirming question, also used by the ignore row of onItemMenu. A folder "Rock"
// with 12 songs reads "Rock（包含12首）"; an entry without a song list shows its bare name, and a bad
// index an empty text.
QString MySongDirList::onRemoveDoItemTip(int index)
{
    if (index < 0 || index >= store().count())
        return {};
    const MyDirEntity_c &e = store().list()[index];
    if (e.songs && !e.songs->isEmpty())
        return e.name + QStringLiteral("（包含%1首）").arg(e.songs->size());
    return e.name;
}

// The checks are positions in the store at the time of the call, so the caller must make sure they
// still fit. Without an ignore callback nothing is done and the answer is nullopt.
QCoro::Task<std::optional<MyListCtrlBehavior_e>> MySongDirList::onRemoveDo(QList<int> checks)
{
    if (!m_ignore)
        co_return std::nullopt;
    auto ignoring = m_ignore(*this, std::move(checks));
    co_return co_await ignoring;
}

void MySongDirList::onItemTap(int index)
{
    if (index < 0 || index >= store().count())
        return;
    // Read before the base handles the tap, because opening a folder puts other entries in the
    // store and the index then means something else.
    const bool isFolder = !store().list()[index].isFile();
    if (!isFolder && store().isEdit())
        return; // a tap in edit mode ticks, it does not play
    MyDirBrowser::onItemTap(index);
    if (!isFolder)
        return;
    // The timer's callback runs later, against the entries the store holds by then; the token
    // stops it when the list is gone.
    const auto alive = m_alive.watch();
    m_scrollTimer.start(WvnLocalSongs::firstLoadDelayMs, [this, alive] {
        if (alive)
            scrollToPlaying();
    });
}

// The automatic scroll, which needs the queue's setting and the temporary playlist's pid. Only
// entries with a song of their own can match, so a folder that contains the playing song is not a
// target.
void MySongDirList::scrollToPlaying()
{
    const PlaylistStore *queue = m_queue.data();
    if (!queue || !queue->doScrollToSSong || queue->slistPid() != PlaylistEntity_c::pidTemp)
        return;
    const qint64 sid = queue->ssongSid();
    store().scrollToFirstWhen([sid](const MyDirEntity_c &e, int) { return e.song && e.song->sid == sid; });
}

// The sid decides, so a row is highlighted even when its song object is another copy than the
// queue's. Folder rows without a song stay plain.
bool MySongDirList::selected(int index)
{
    const PlaylistStore *queue = m_queue.data();
    if (!queue || !queue->ssong() || index < 0 || index >= store().count())
        return false;
    const MyDirEntity_c &e = store().list()[index];
    return e.song && e.song->sid == queue->ssongSid();
}

// An explicit request, so unlike scrollToPlaying it ignores the scroll setting and which playlist
// the queue plays; it just needs a current song.
void MySongDirList::onPositionTap()
{
    const PlaylistStore *queue = m_queue.data();
    if (!queue || !queue->ssong())
        return;
    const qint64 sid = queue->ssongSid();
    store().scrollToFirstWhen([sid](const MyDirEntity_c &e, int) { return e.song && e.song->sid == sid; });
}

// An entry with neither a song nor a song list gives an empty list, which the menu actions test
// before they add anything.
QList<SongEntity_c> MySongDirList::songsOf(const MyDirEntity_c &entry)
{
    if (entry.song)
        return {*entry.song};
    return entry.songs ? *entry.songs : QList<SongEntity_c>();
}

QList<SongEntity_c> MySongDirList::checkedSongs() const
{
    QList<SongEntity_c> out;
    // Positions outside the store are skipped. Duplicates are kept: two ticked folders with 3 and
    // 2 songs give 5, even if they share one.
    for (int i : store().checkList())
        if (i >= 0 && i < store().count())
            out << songsOf(store().list()[i]);
    return out;
}

// Builds the menu from nothing; the rows passed in are ignored. The entry and its songs are copied
// now, so the adding rows work on what was shown when the menu opened, even if the store changes
// before the tap.
QCoro::Task<std::optional<MyListMenuAnswer_c>> MySongDirList::onItemMenu(int index, QList<MyListMenuItem_c>)
{
    if (index < 0 || index >= store().count())
        co_return std::nullopt;
    const MyDirEntity_c entry = store().list()[index];
    const QList<SongEntity_c> songs = songsOf(entry);
    const WvnSongListPorts &ports = WvnSongListPorts::get();
    const auto alive = m_alive.watch();
    QList<MyListMenuItem_c> rows;
    if (entry.isFile() && entry.song) {
        MyListMenuItem_c play;
        play.title = QStringLiteral("播放");
        play.icon = QStringLiteral("playMedia");
        // Calls the base directly, which skips the edit-mode check in this class's onItemTap.
        play.action = [this, alive, index] {
            if (alive)
                MyDirBrowser::onItemTap(index);
        };
        rows << play;
    }
    // the rows whose sheets belong to other views show once those are installed
    if (ports.appendToOther) {
        MyListMenuItem_c add;
        add.title = QStringLiteral("添加到歌单");
        add.icon = QStringLiteral("share");
        add.depict = QStringLiteral("将选中的歌曲添加到歌单中");
        add.arrow = true;
        // Holds its own copy of the songs and no pointer to the list, so it needs no check of the
        // token.
        add.action = [songs] {
            if (!songs.isEmpty())
                detach(dropDirListResult(WvnSongListPorts::get().appendToOther(songs)), "MySongDirList.addToOther");
        };
        rows << add;
    }
    if (ports.appendToPlaylist) {
        MyListMenuItem_c add;
        add.title = QStringLiteral("添加到播放列表");
        add.icon = QStringLiteral("share");
        add.depict = QStringLiteral("将选择的歌曲批量添加到播放列表");
        add.arrow = true;
        add.action = [songs] {
            if (!songs.isEmpty())
                WvnSongListPorts::get().appendToPlaylist(songs);
        };
        rows << add;
    }
    if (entry.isFile() && entry.song && ports.showSongInfo) {
        MyListMenuItem_c info;
        info.title = QStringLiteral("详情");
        info.picture = QStringLiteral("info");
        info.arrow = true;
        const SongEntity_c song = *entry.song;
        info.action = [song] { WvnSongListPorts::get().showSongInfo(song); };
        rows << info;
    }
    MyListMenuItem_c ignore;
    ignore.title = QStringLiteral("忽略扫描");
    ignore.icon = QStringLiteral("subtract");
    ignore.depict = QStringLiteral("忽略扫描该项，不会删除源文件");
    ignore.arrow = true;
    ignore.action = [this, alive, index, entry] {
        if (!alive)
            return;
        // The lambda captures nothing and gets its values as parameters: those are copied into the
        // coroutine's frame, while captures would die with the temporary lambda at the first
        // suspension.
        detach([](MySongDirList *self, AliveToken::Watch alive, int index, QString entryId) -> QCoro::Task<> {
            auto asking = MyListPrompts::get().alert(
                self->m_ignoreTitle.isEmpty() ? QStringLiteral("忽略扫描") : self->m_ignoreTitle,
                self->onRemoveDoItemTip(index));
            // The token is tested after the wait and before self is used again, since the page can
            // close while the question is open.
            if (!co_await asking || !alive)
                co_return;
            // a scan may have changed the entries while the question was open
            const auto now = self->store().findAgain(index, [id = entryId](const MyDirEntity_c &e) { return e.entryId == id; });
            // The search goes by entryId. If the entry moved from position 5 to 3, then 3 is
            // ignored; if it has gone, nothing is.
            if (!now) {
                MyPopup::showSWinToast(MyListBaseStore::changedTip());
                co_return;
            }
            // Passes just this position, so entries ticked elsewhere in the list are left alone.
            auto ignoring = self->store().autoSave([self, index = *now] { return self->onRemoveDo({index}); });
            co_await ignoring;
        }(this, alive, index, entry.entryId), "MySongDirList.ignore");
    };
    rows << ignore;
    MyListMenuAnswer_c answer;
    answer.title = entry.name;
    const QString depict = itemDepict(index);
    if (!depict.isEmpty())
        answer.depict = depict;
    answer.entries = rows;
    co_return answer;
}

// The base builds its rows first, but they are placed after the ones made here. If it answers
// nullopt, the menu still has the search row.
QCoro::Task<std::optional<QList<MyListMenuItem_c>>> MySongDirList::onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit)
{
    auto own = MyDirBrowser::onMenuTap(std::move(entries), isEdit);
    std::optional<QList<MyListMenuItem_c>> rest = co_await own;
    const WvnSongListPorts &ports = WvnSongListPorts::get();
    const auto alive = m_alive.watch();
    QList<MyListMenuItem_c> rows;
    MyListMenuItem_c search;
    search.title = QStringLiteral("搜索");
    search.picture = QStringLiteral("search");
    search.arrow = true;
    search.action = [this, alive] {
        if (alive)
            emit searchRequested();
    };
    rows << search;
    // the ticked entries' songs, or the toasts that say why there are none
    const auto withChecked = [this, alive](std::function<void(QList<SongEntity_c>)> act) {
        return [this, alive, act] {
            if (!alive)
                return;
            // Runs before the count, so a tap with nothing ticked leaves the list in edit mode,
            // ready for ticking when the toast appears.
            store().ensureEditOpen();
            if (store().checkCount() == 0) {
                MyPopup::showSWinToast(QStringLiteral("请选择要添加的歌曲"));
                return;
            }
            // Ticked entries can still yield no songs, for instance folders with an empty song
            // list, hence the second toast; act gets a non-empty list.
            const QList<SongEntity_c> songs = checkedSongs();
            if (songs.isEmpty())
                MyPopup::showSWinToast(QStringLiteral("选择的内容里没有歌曲"));
            else
                act(songs);
        };
    };
    if (ports.appendToOther) {
        MyListMenuItem_c add;
        add.title = QStringLiteral("添加到歌单");
        add.icon = QStringLiteral("share");
        add.depict = QStringLiteral("将选中的歌曲添加到歌单中");
        add.arrow = true;
        add.action = withChecked([](QList<SongEntity_c> songs) {
            detach(dropDirListResult(WvnSongListPorts::get().appendToOther(songs)), "MySongDirList.addToOther");
        });
        rows << add;
    }
    if (ports.appendToPlaylist) {
        MyListMenuItem_c add;
        add.title = QStringLiteral("添加到播放列表");
        add.icon = QStringLiteral("share");
        add.depict = QStringLiteral("将选择的歌曲批量添加到播放列表");
        add.arrow = true;
        add.action = withChecked([](QList<SongEntity_c> songs) { WvnSongListPorts::get().appendToPlaylist(songs); });
        rows << add;
    }
    if (rest)
        rows << *rest;
    co_return rows;
}
