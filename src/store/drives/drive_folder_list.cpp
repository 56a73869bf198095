/*
 * Adds playing, playlist, upload and other drive actions to a folder browser, and sets up a
 * variant for the local disks. The menu builders turn the operations set in m_ops into rows; a
 * tapped row runs a method that reads the store's rows, gathers songs or asks the views, then
 * hands the result to an operation or to WvnSongListPorts. Folder songs come from DriveFolderWalk
 * by way of m_walkLoader. Much of this waits in coroutines during which the list may be destroyed,
 * so rows and continuations carry a watch from m_alive to test before touching it.
 */
#include "store/drives/drive_folder_list.h"

#include "quillon/componets/global/list_prompts.h"
#include "quillon/manager/popup.h"
#include "store/playlists/playlist_store.h"
#include "store/playlists/song_list.h"
#include "store/shell/setting_store.h"

#include <QPointer>

DriveViewsPort &DriveViewsPort::get()
{
    static DriveViewsPort port;
    return port;
}

// The adjacent literals join into one string, so the last two form a single bullet. The folder
// named here is DriveFolderWalk::infoDirName, and the two must stay the same.
const QString OutDriveFolderList::helpMarkdown = QStringLiteral(
    "* 通过塔文上传的歌曲能获得更多优化：\n"
    "  * 能够在歌曲列表中预览歌曲信息、封面，提取歌词。\n"
    "  * 支持摘要比对以便节省流量、提高速度。\n"
    "* 不是通过塔文上传的歌曲，在播放一次之后，塔文会提取其封面，后续可在歌曲列表中预览。\n"
    "* 塔文上传歌曲后，会在当前文件夹创建一个文件夹 [.wavenest]，里面存放了歌曲信息、封面图等，"
    "因此请不要删除它，最好也不要向里面存放您的歌曲或其他文件。");

namespace {

template<typename T> QCoro::Task<> dropDriveListResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

MyDirBrowser::Options withPlay(MyDirBrowser::Options o)
{
    if (!o.onPlay)
        o.onPlay = &OutDriveFolderList::playInFolder;
    return o;
}

std::optional<qint64> playingSid()
{
    const PlaylistStore *queue = PlaylistStore::to();
    if (!queue || !queue->ssong())
        return std::nullopt;
    return queue->ssongSid();
}

MyListMenuItem_c menuRow(QString title, QString icon, QString depict, std::function<void()> action)
{
    MyListMenuItem_c r;
    r.title = std::move(title);
    r.icon = std::move(icon);
    r.depict = std::move(depict);
    r.arrow = true;
    r.action = std::move(action);
    return r;
}

// The depth of 5 is plain text here; the walk's real limit is DriveFolderWalk::maxLevels, so a
// change there needs one here too.
const QString kAddNote = QStringLiteral("• 将选中的歌曲添加到歌单中\n• 出于性能考虑，文件夹最深仅读取5层子目录");

} // namespace

// m_walkLoader wraps the plain loader and drops the progress argument, so the box's count moves
// only as each folder is finished, unless a subclass replaces the member.
OutDriveFolderList::OutDriveFolderList(MyDirEntity_c root, Loader loader, DriveOptions options, QObject *parent)
    : MyDirBrowser(std::move(root), loader, withPlay(std::move(options.base)), parent)
    , m_walkLoader([loader](MyDirEntity_c folder, DriveWalkProgress *) { return loader(std::move(folder)); })
    , m_ops(std::move(options.ops))
    , m_showHelpInfo(options.showHelpInfo)
    , m_walkPause(options.walkPause)
{
    // While a base constructor runs, virtual calls reach only the base's versions, so neither the
    // hooks() override nor m_ops could count then. setOps repeats this call because the remove
    // button depends on m_ops.
    list()->setAdapter(this); // the base took its own hooks while it was being made
}

PlaylistEntity_c OutDriveFolderList::tempPlaylist(const QList<SongEntity_c> &songs)
{
    PlaylistEntity_c list;
    list.pid = PlaylistEntity_c::pidDriveTemp;
    list.type = 101;
    list.access = 200;
    list.state = 200;
    list.song = songs;
    list.song_num = songs.size();
    list.songAvailable = true;
    return list;
}

void OutDriveFolderList::playInFolder(QList<SongEntity_c> songs, int index)
{
    PlaylistStore *queue = PlaylistStore::to();
    if (!queue || index < 0 || index >= songs.size())
        return;
    const SongEntity_c song = songs[index];
    // The lambda captures nothing and takes its data as parameters: a coroutine copies by-value
    // parameters into its own frame, while captures would die with the lambda object at the end of
    // this statement and leave the resumed body reading freed memory.
    detach([](PlaylistStore *queue, PlaylistEntity_c list, SongEntity_c song) -> QCoro::Task<> {
        // The store may be destroyed while the song is starting; a QPointer then turns null where
        // the raw pointer would dangle.
        QPointer<PlaylistStore> q(queue);
        auto playing = queue->play_ssong(std::move(list), std::move(song), true);
        const bool ok = co_await playing;
        // Settings are read after the wait, so a change made meanwhile counts.
        const SettingStore *settings = SettingStore::to();
        if (ok && q && settings && settings->autoIntoMusicWarp && WvnSongListPorts::get().openUrl)
            WvnSongListPorts::get().openUrl(QStringLiteral("route:/musicWarp"));
    }(queue, tempPlaylist(songs), song), "OutDriveFolderList.play");
}

MyListHooks_c OutDriveFolderList::hooks() const
{
    // Starts from the base's hooks and overrides just those that differ, so a hook added to the
    // base comes through unchanged.
    MyListHooks_c h = MyDirBrowser::hooks();
    h.onItemMenu = MyListCtrlBtnState_e::Show;
    h.selected = true;
    h.onPositionTap = MyListCtrlBtnState_e::Show;
    h.positionBtnTitle = QStringLiteral("滚动到正在播放的歌曲");
    h.onRemoveDo = m_ops.remove ? MyListCtrlBtnState_e::Show : MyListCtrlBtnState_e::Hide;
    return h;
}

// Matches by sid and not by position, so the mark survives sorting and filtering, and two rows
// with the same sid are both marked. Folders never match.
bool OutDriveFolderList::selected(int index)
{
    const std::optional<qint64> sid = playingSid();
    if (!sid || index < 0 || index >= store().count())
        return false;
    const MyDirEntity_c &e = store().list()[index];
    return e.isFile() && e.song && e.song->sid == *sid;
}

void OutDriveFolderList::onPositionTap()
{
    const std::optional<qint64> sid = playingSid();
    if (!sid)
        return;
    store().scrollToFirstWhen([sid](const MyDirEntity_c &e, int) { return e.song && e.song->sid == *sid; });
}

void OutDriveFolderList::onItemTap(int index)
{
    if (index < 0 || index >= store().count())
        return;
    if (store().list()[index].isFile() && store().isEdit())
        return; // a tap in selection mode ticks, it does not play
    MyDirBrowser::onItemTap(index);
}

void OutDriveFolderList::tapUpload()
{
    if (!uploadEnabled() || m_uploading)
        return;
    // The flag goes up before the coroutine starts, so a second tap is refused by the check above;
    // it is dropped, not queued.
    m_uploading = true;
    emit uploadingChanged();
    const auto alive = m_alive.watch();
    detach([](OutDriveFolderList *self, AliveToken::Watch alive) -> QCoro::Task<> {
        auto running = self->m_ops.upload();
        co_await running;
        // If the list went away during the upload, self dangles, and both the flag and the signal
        // belong to it.
        if (!alive)
            co_return;
        self->m_uploading = false;
        emit self->uploadingChanged();
    }(this, alive), "OutDriveFolderList.upload");
}

QCoro::Task<DriveFolderWalk::Result> OutDriveFolderList::onAddFolderSongs(QList<MyDirEntity_c> folders)
{
    const auto alive = m_alive.watch();
    auto walking = DriveFolderWalk::gatherShowing(std::move(folders), m_walkLoader, m_walkPause);
    DriveFolderWalk::Result result = co_await walking;
    // The walk writes what it loaded into child lists that the rows may share, so the list is
    // notified even when the walk was stopped.
    if (alive)
        list()->notify();
    co_return result;
}

// Checked rows A (file), F (folder), B (file) give A, B and then F's songs, because folders are
// set aside until the loop ends.
QCoro::Task<DriveFolderWalk::Result> OutDriveFolderList::checkedSongs()
{
    DriveFolderWalk::Result out;
    QList<MyDirEntity_c> folders;
    for (int i : store().checkList()) {
        if (i < 0 || i >= store().count())
            continue;
        const MyDirEntity_c &e = store().list()[i];
        if (e.isDir())
            folders << e;
        else if (e.song)
            out.songs << *e.song;
    }
    if (folders.isEmpty())
        co_return out;
    auto walking = onAddFolderSongs(folders);
    // After this wait only locals are used, so no alive test is needed here.
    DriveFolderWalk::Result found = co_await walking;
    out.songs << found.songs;
    out.stopped = found.stopped;
    co_return out;
}

QCoro::Task<> OutDriveFolderList::addCheckedToOther()
{
    store().ensureEditOpen();
    if (store().checkCount() == 0) {
        MyPopup::showSWinToast(QStringLiteral("请选择希望添加的歌曲"));
        co_return;
    }
    const auto alive = m_alive.watch();
    auto gathering = checkedSongs();
    const DriveFolderWalk::Result got = co_await gathering;
    if (!alive)
        co_return;
    if (got.songs.isEmpty()) {
        // An empty result after the user pressed stop says nothing about the folders, so the toast
        // is held back. A stopped walk that did find songs goes on with those.
        if (!got.stopped)
            MyPopup::showSWinToast(QStringLiteral("选择的内容里没有歌曲"));
        co_return;
    }
    if (WvnSongListPorts::get().appendToOther) {
        auto asking = WvnSongListPorts::get().appendToOther(got.songs);
        co_await asking;
    }
}

void OutDriveFolderList::addCheckedToPlaylist()
{
    store().ensureEditOpen();
    if (store().checkCount() == 0) {
        MyPopup::showSWinToast(QStringLiteral("请选择要添加的歌曲"));
        return;
    }
    QList<SongEntity_c> songs;
    for (int i : store().checkList())
        if (i >= 0 && i < store().count() && store().list()[i].song)
            songs << *store().list()[i].song;
    if (!songs.isEmpty() && WvnSongListPorts::get().appendToPlaylist)
        WvnSongListPorts::get().appendToPlaylist(songs);
}

QCoro::Task<> OutDriveFolderList::addEntryToOther(MyDirEntity_c entry)
{
    QList<SongEntity_c> songs;
    if (entry.isDir()) {
        const auto alive = m_alive.watch();
        auto walking = onAddFolderSongs({entry});
        const DriveFolderWalk::Result got = co_await walking;
        if (!alive)
            co_return;
        if (got.songs.isEmpty()) {
            if (!got.stopped)
                MyPopup::showSWinToast(QStringLiteral("该文件夹内没有歌曲"));
            co_return;
        }
        songs = got.songs;
    } else if (entry.song) {
        songs << *entry.song;
    }
    if (!songs.isEmpty() && WvnSongListPorts::get().appendToOther) {
        auto asking = WvnSongListPorts::get().appendToOther(songs);
        co_await asking;
    }
}

void OutDriveFolderList::askCreateDir()
{
    if (!m_ops.createDir || !DriveViewsPort::get().askText)
        return;
    const auto alive = m_alive.watch();
    DriveViewsPort::get().askText(QStringLiteral("创建文件夹"), QStringLiteral("请输入文件夹名称"), QString(),
        [this, alive](QString name) -> QCoro::Task<bool> {
            // Answering true lets the text page close; false would keep it open for a list that no
            // longer exists.
            if (!alive)
                co_return true;
            if (name.isEmpty()) {
                MyPopup::showSWinToast(QStringLiteral("请输入文件夹名称"));
                co_return false;
            }
            auto creating = m_ops.createDir(name);
            co_return co_await creating;
        });
}

void OutDriveFolderList::askRename(int index)
{
    if (!m_ops.rename || !DriveViewsPort::get().askText || index < 0 || index >= store().count())
        return;
    // A copy, not a reference: the page can stay open while the store's rows change, and the
    // operation must get the entry and old name the question was asked about.
    const MyDirEntity_c entry = store().list()[index];
    const auto alive = m_alive.watch();
    DriveViewsPort::get().askText(QStringLiteral("重命名"), QString(), entry.name,
        [this, alive, entry](QString name) -> QCoro::Task<bool> {
            if (!alive)
                co_return true;
            if (name.isEmpty()) {
                MyPopup::showSWinToast(QStringLiteral("请输入名称"));
                co_return false;
            }
            auto renaming = m_ops.rename(entry, entry.name, name);
            co_return co_await renaming;
        });
}

void OutDriveFolderList::search(const QString &keyword)
{
    // Searches the open folder's full children and not the rows on show, so searches don't narrow
    // each other: if one keyword leaves 3 of 10 entries, the next is matched against all 10.
    const MyDirEntity_c &open = stack().current();
    const QList<MyDirEntity_c> all = open.children ? *open.children : QList<MyDirEntity_c>();
    store().update_list(MyDirEntity_c::searchSongs(all, keyword));
}

QCoro::Task<std::optional<MyListMenuAnswer_c>> OutDriveFolderList::onItemMenu(int index, QList<MyListMenuItem_c>)
{
    if (index < 0 || index >= store().count())
        co_return std::nullopt;
    // The actions below run later, when this position may hold something else, so the
    // folder-adding, details and delete rows capture this copy.
    const MyDirEntity_c entry = store().list()[index];
    const auto alive = m_alive.watch();
    QList<MyListMenuItem_c> rows;
    if (entry.song || entry.isDir())
        rows << menuRow(QStringLiteral("添加到歌单"), QStringLiteral("share"),
                        entry.isDir() ? kAddNote : QStringLiteral("将选中的歌曲添加到歌单中"), [this, alive, entry] {
                            if (alive)
                                detach(addEntryToOther(entry), "OutDriveFolderList.addToOther");
                        });
    // This action captures the song and nothing of the list, so it needs no alive test.
    if (entry.song)
        rows << menuRow(QStringLiteral("添加到播放列表"), QStringLiteral("share"),
                        QStringLiteral("将选择的歌曲批量添加到播放列表"), [song = *entry.song] {
                            if (WvnSongListPorts::get().appendToPlaylist)
                                WvnSongListPorts::get().appendToPlaylist({song});
                        });
    if (m_ops.rename)
        rows << menuRow(QStringLiteral("重命名"), QStringLiteral("edit"), QString(), [this, alive, index] {
            if (alive)
                askRename(index);
        });
    if (entry.song && options().enableDownload)
        rows << menuRow(QStringLiteral("下载"), QStringLiteral("download"), QString(), [this, alive] {
            if (alive)
                downloadSelected();
        });
    if (m_ops.viewInfo)
        rows << menuRow(QStringLiteral("详情"), QStringLiteral("info"), QString(), [this, alive, entry] {
            if (alive)
                detach(m_ops.viewInfo(entry), "OutDriveFolderList.viewInfo");
        });
    if (m_ops.remove)
        rows << menuRow(QStringLiteral("删除"), QStringLiteral("subtract"), QString(), [this, alive, entry] {
            if (!alive)
                return;
            detach([](OutDriveFolderList *self, AliveToken::Watch alive, MyDirEntity_c entry) -> QCoro::Task<> {
                auto asking = MyListPrompts::get().alert(QStringLiteral("确认删除?"),
                    QStringLiteral("• 即将删除该文件，真的会失去它的！\n• ") + entry.name);
                // The left side is evaluated first, so alive is tested after the answer has come
                // in. Swapped, the test would miss a list destroyed while the dialog was open.
                if (!co_await asking || !alive)
                    co_return;
                // the rows may have changed while the question was open
                int at = -1;
                // m_ops.remove works by position, so the entry is looked up again by entryId: if
                // it stood at row 4 and two rows above it have gone, at becomes 2.
                for (int i = 0; i < self->store().count(); ++i)
                    if (self->store().list()[i].entryId == entry.entryId)
                        at = i;
                if (at < 0) {
                    MyPopup::showSWinToast(MyListBaseStore::changedTip());
                    co_return;
                }
                auto removing = self->store().autoSave([self, at] { return self->m_ops.remove({at}); });
                co_await removing;
            }(this, alive, entry), "OutDriveFolderList.remove");
        });
    MyListMenuAnswer_c answer;
    answer.title = entry.name;
    answer.entries = rows;
    co_return answer;
}


QCoro::Task<std::optional<QList<MyListMenuItem_c>>> OutDriveFolderList::onMenuTap(QList<MyListMenuItem_c> entries,
                                                                                   bool isEdit)
{
    auto own = MyDirBrowser::onMenuTap(std::move(entries), isEdit);
    std::optional<QList<MyListMenuItem_c>> rest = co_await own;
    const auto alive = m_alive.watch();
    QList<MyListMenuItem_c> rows;
    if (m_ops.upload) {
        MyListMenuItem_c up = menuRow(QStringLiteral("上传歌曲"), QStringLiteral("upload"), QString(), [this, alive] {
            if (alive)
                tapUpload();
        });
        // An upload that is set but disabled keeps its row with enabled off, unlike an unset one,
        // which gets no row.
        up.enabled = !m_ops.uploadDisabled;
        rows << up;
    }
    if (m_ops.createDir)
        rows << menuRow(QStringLiteral("创建文件夹"), QStringLiteral("addition"), QString(), [this, alive] {
            if (alive)
                askCreateDir();
        });
    if (m_ops.search)
        rows << menuRow(QStringLiteral("搜索"), QStringLiteral("search"), QString(), [this, alive] {
            if (alive)
                m_ops.search();
        });
    rows << menuRow(QStringLiteral("添加到歌单"), QStringLiteral("share"), kAddNote, [this, alive] {
        if (alive)
            detach(addCheckedToOther(), "OutDriveFolderList.addCheckedToOther");
    });
    rows << menuRow(QStringLiteral("添加到播放列表"), QStringLiteral("share"),
                    QStringLiteral("将选择的歌曲批量添加到播放列表"), [this, alive] {
                        if (alive)
                            addCheckedToPlaylist();
                    });
    if (m_showHelpInfo)
        rows << menuRow(QStringLiteral("帮助"), QStringLiteral("info"), QStringLiteral("通过塔文上传歌曲能获得更多优化"), [] {
            if (DriveViewsPort::get().showHelp)
                DriveViewsPort::get().showHelp(QStringLiteral("帮助"), helpMarkdown);
        });
    if (rest)
        rows << *rest;
    co_return rows;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> OutDriveFolderList::onRemoveDo(QList<int> checks)
{
    // Calling an empty std::function throws, so this test stays even though the hook hides the
    // button when remove is unset.
    if (!m_ops.remove)
        co_return std::nullopt;
    auto removing = m_ops.remove(std::move(checks));
    co_return co_await removing;
}

// ---------------------------------------------------------------- local disks

namespace {

MyDirBrowser::Options localOptions()
{
    MyDirBrowser::Options o;
    o.enableDownload = false;
    return o;
}

} // namespace

// The empty DriveFolderOps leaves upload, rename, details and delete out of the menus, while the
// adding rows stay. With the 70 ms pause, a walk over 10 folders not yet loaded takes at least 700
// ms.
LocalFolderList::LocalFolderList(QObject *parent)
    : OutDriveFolderList(MyLocalDirLoader::root(), &MyLocalDirLoader::load,
                         DriveOptions{localOptions(), DriveFolderOps{}, false, walkPause}, parent)
{
}
