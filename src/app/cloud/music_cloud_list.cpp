/*
 * Shows the cloud directory as a list in three forms: the page, a song picker when m_choice is
 * set, and a search sheet when m_searchRows is set. Rows come from the store's directory through
 * takeRows(), which the first read, a refresh, an edit and the store's own reload share; the demo
 * and the search sheet are kept out of it. The list calls back into this object as its adapter for
 * taps, menus, removal and saving. Waiting methods watch m_alive or hold weak pointers, since the
 * view may close while they wait.
 */
#include "app/cloud/music_cloud_list.h"

#include "app/cloud/ask_confirm.h"
#include "app/cloud/local_song_pick_port.h"
#include "app/playlists/playlist_views.h"
#include "app/shell/owned_sheet.h"
#include "app/shell/route_table.h"
#include "plugin/cloud/music_cloud_store.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "store/playback/download_src_controller.h"
#include "store/playlists/playlist_store.h"
#include "store/playlists/song_list.h"
#include "store/sources/src_store.h"

QCoro::Task<bool> askConfirm(QString title, QString content, QString textCancel, QString textConfirm)
{
    // The answer is passed through a shared flag, which the callback and this coroutine both hold.
    // Closing the alert in any way other than the confirm button leaves it false.
    const auto confirmed = std::make_shared<bool>(false);
    MyAlertOptions o;
    o.contentStr = std::move(content);
    o.textCancel = std::move(textCancel);
    o.textConfirm = std::move(textConfirm);
    o.onConfirm = [confirmed] {
        *confirmed = true;
        MySheets::get().back();
        return std::optional<QVariant>();
    };
    auto asking = MySheets::showAlert(std::move(title), std::move(o));
    co_await asking;
    co_return *confirmed;
}

void confirmThenRemove(QPointer<QObject> owner, QString name, std::function<QCoro::Task<>()> remove, const char *what)
{
    // The coroutine lambda takes its data as parameters and captures nothing: parameters are
    // copied into the coroutine's frame, while captures would die with the temporary lambda at the
    // end of this statement, before the question is answered.
    detach(
        [](QPointer<QObject> owner, QString name, std::function<QCoro::Task<>()> remove) -> QCoro::Task<> {
            auto asking = askConfirm(QStringLiteral("确认删除?"), name);
            const bool yes = co_await asking;
            // Tested after the question, because the owner can be destroyed while the alert is
            // open.
            if (!owner || !yes)
                co_return;
            auto removing = remove();
            co_await removing;
        }(std::move(owner), std::move(name), std::move(remove)),
        what);
}

namespace {
// A directory row shares the roles of a file row: its name is the directory's, and its artist,
// file id and cover are empty.
QList<MyListRole_c<MusicCloudListItem_c>> cloudRowRoles()
{
    using R = MusicCloudListItem_c;
    return {
        {"isFile", [](const R &r) { return QVariant(bool(r.file)); }},
        {"name", [](const R &r) { return QVariant(r.file ? r.file->info.name : r.dirName); }},
        {"artist", [](const R &r) { return QVariant(r.file ? r.file->info.artist : QString()); }},
        {"fileNameId", [](const R &r) { return QVariant(r.file ? r.file->fileNameId : QString()); }},
        // the cover's locator text; empty shows the default picture
        {"cover",
            [](const R &r) {
                return QVariant(r.file && !r.file->icon.src.isEmpty() ? r.file->icon.toString() : QString());
            }},
    };
}
} // namespace

WvnMusicCloudList::Stores WvnMusicCloudList::Stores::of(const AppStores &stores)
{
    return {stores.musicCloud, PlaylistViewStores::of(stores), stores.src};
}

WvnMusicCloudList::WvnMusicCloudList(Stores stores, bool autoInit, MusicCloudChoice *choice, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_cloud(stores.cloud)
    , m_choice(choice)
{
    MyListOptions_c options;
    // The list starts as placeholders. initDo() turns them off on each path where the object is
    // still alive, setDemo() and searchList() do it themselves.
    options.isAllShimmer = true;
    m_list = std::make_unique<Store>(cloudRowRoles(), QList<MusicCloudListItem_c>(), options);
    m_list->setAdapter(this);
    connect(m_list.get(), &MyListBaseStore::changed, this, &WvnMusicCloudList::rowsChanged);
    if (MusicCloudStore *s = store())
        connect(s, &MusicCloudStore::changed, this, &WvnMusicCloudList::headerChanged);
    // A reload started elsewhere reaches this list too; takeRows() ignores it for the demo and the
    // search sheet.
    if (MusicCloudStore *s = store())
        connect(s, &MusicCloudStore::reloaded, this, [this] { takeRows(); });
    // The rows themselves do not change with the playing song; selected() compares them with it
    // when asked, so telling the list to refresh is enough.
    if (PlaylistStore *queue = m_stores.lists.playlist)
        connect(queue, &PlaylistStore::ssongChanged, this, [this] { m_list->notify(); });
    // a turn later: a view that sets `demo` meanwhile sends nothing
    if (autoInit)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_demo)
                    detach(initDo(), "WvnMusicCloudList.initDo");
            },
            Qt::QueuedConnection);
}

WvnMusicCloudList::~WvnMusicCloudList()
{
    // m_list is destroyed after this body has run, so it is cut off first and cannot call back
    // into an adapter that is being torn down.
    m_list->setAdapter(nullptr);
}

MusicCloudStore *WvnMusicCloudList::store() const
{
    return m_cloud;
}

QString WvnMusicCloudList::headerText() const
{
    return store() ? store()->headerText() : QStringLiteral("我的云盘");
}

bool WvnMusicCloudList::canUpload() const
{
    // Uploading is offered on the page alone, and only once a local-song picker has been bound to
    // the port.
    return !m_choice && !m_searchRows && LocalSongPickPort::isBound();
}

QString WvnMusicCloudList::playingFileId() const
{
    const PlaylistStore *queue = m_stores.lists.playlist;
    const auto song = queue ? queue->currentSong() : nullptr;
    // Only the first source counts: a song whose first source is of another type marks no row,
    // even if the cloud file is among its later sources.
    if (!song || song->audio.isEmpty() || song->audio.first().info->type != MySrcType_e::MyId)
        return {};
    return song->audio.first().src;
}

void WvnMusicCloudList::setDemo(bool on)
{
    if (m_demo == on)
        return;
    m_demo = on;
    m_alive.reset(); // a read under way does not replace the generated rows
    m_list->update_list(on ? demoRows() : QList<MusicCloudListItem_c>());
    m_list->setIsAllShimmer(false);
    emit rowsChanged();
}

QList<MusicCloudListItem_c> WvnMusicCloudList::demoRows()
{
    QList<MusicCloudListItem_c> rows {
        MusicCloudListItem_c {MusicCloudListItemType_e::DirItem, std::nullopt, QStringLiteral("收藏")}};
    const QStringList names {QStringLiteral("晴天"), QStringLiteral("七里香"), QStringLiteral("稻香"),
        QStringLiteral("夜曲"), QStringLiteral("青花瓷"), QStringLiteral("告白气球"), QStringLiteral("一路向北"),
        QStringLiteral("简单爱")};
    for (int i = 0; i < names.size(); ++i) {
        MusicCloudFileEntity_c f;
        f.fileNameId = QStringLiteral("demo_%1").arg(i);
        f.info.name = names[i];
        f.info.artist = QStringLiteral("周杰伦");
        rows << MusicCloudListItem_c {MusicCloudListItemType_e::FileItem, f, QString()};
    }
    return rows;
}

QCoro::Task<> WvnMusicCloudList::initDo()
{
    const auto alive = m_alive.watch();
    MusicCloudStore *s = store();
    if (!s) {
        m_list->setIsAllShimmer(false);
        co_return;
    }
    // A picker opened after the directory was loaded shows those rows at once and asks the network
    // for nothing. takeRows() does the filling inside the condition; when it fails, the normal
    // read below follows.
    if (m_choice && s->cloudDir && takeRows()) {
        m_list->setIsAllShimmer(false);
        co_return;
    }
    // The page also fetches the account's details, before the directory; a picker goes straight to
    // the directory.
    if (!m_choice) {
        auto vip = s->cloud_getVipInfo();
        co_await vip;
        if (!alive)
            co_return;
    }
    auto reading = s->cloud_netGetRootDir();
    co_await reading;
    if (!alive)
        co_return;
    // The result is not needed: after a failed read takeRows() shows whatever directory the store
    // still has, or leaves the list as it was, and the placeholders end either way.
    takeRows();
    m_list->setIsAllShimmer(false);
    emit rowsChanged();
}

bool WvnMusicCloudList::takeRows()
{
    // the search sheet keeps the rows it opened over; the demo its generated ones
    if (m_searchRows || m_demo)
        return false;
    MusicCloudStore *s = store();
    if (!s || !s->cloudDir)
        return false;
    const auto rows = s->cloudDir->getContentList();
    // No content list means the rows on screen stay, and the false lets onReflush() report that
    // nothing was taken.
    if (!rows)
        return false;
    m_list->update_list(*rows);
    emit rowsChanged();
    return true;
}

void WvnMusicCloudList::upload()
{
    detach(uploadPicked(), "WvnMusicCloudList.upload");
}

QCoro::Task<> WvnMusicCloudList::uploadPicked()
{
    MusicCloudStore *s = store();
    if (!s)
        co_return;
    if (!s->cloudDir) {
        MyPopup::showSWinToast(QStringLiteral("还未成功加载目录"));
        co_return;
    }
    if (!LocalSongPickPort::isBound())
        co_return;
    // After the wait only the store is used, not this object, so the picked songs are still
    // uploaded when the list has been closed in the meantime.
    QPointer<MusicCloudStore> guard(s);
    auto picking = LocalSongPickPort::bound()(true);
    const std::optional<QList<SongEntity_c>> songs = co_await picking;
    if (!guard || !songs || songs->isEmpty())
        co_return;
    guard->doUpload(*songs);
}

void WvnMusicCloudList::showUploadList()
{
    if (MusicCloudStore *s = store())
        s->showUploadList();
}

void WvnMusicCloudList::search(const QString &text)
{
    // The search sheet filters the fixed rows it was opened with, never its last result, so
    // deleting a letter brings rows back.
    if (m_searchRows) {
        m_list->update_list(MusicCloudChoice::searchSongs(*m_searchRows, text));
        emit rowsChanged();
        return;
    }
    MusicCloudStore *s = store();
    if (!s || !s->cloudDir) {
        m_list->update_list({});
        return;
    }
    const auto rows = s->cloudDir->getContentList();
    QList<MusicCloudListItem_c> files;
    // Outside the search sheet the source is the store's directory, and only its files are
    // searched; directory rows are left out even for an empty text.
    for (const MusicCloudListItem_c &r : rows.value_or(QList<MusicCloudListItem_c>()))
        if (r.file)
            files << r;
    m_list->update_list(MusicCloudChoice::searchSongs(files, text));
}

std::unique_ptr<WvnMusicCloudList> WvnMusicCloudList::searchList(Stores stores, QList<MusicCloudListItem_c> rows)
{
    // Built without the automatic first read, so the rows are put in and the placeholders turned
    // off here. m_searchRows is what makes every other method treat the list as a search sheet.
    auto list = std::make_unique<WvnMusicCloudList>(stores, false, nullptr);
    list->m_searchRows = rows;
    list->m_list->update_list(rows);
    list->m_list->setIsAllShimmer(false);
    return list;
}

namespace {

void showSearchSheet(WvnMusicCloudList *found)
{
    // The pointer was released from its unique_ptr by the caller; with the parent set, the list
    // has an owner before the sheet is opened.
    found->setParent(&MySheets::get());
    detach(showOwnedSheet(QStringLiteral("搜索歌曲"), QStringLiteral("MusicCloudSearchContent.qml"), QStringLiteral("cloud"),
                          found),
           "WvnMusicCloudList.showSearch");
}

} // namespace

void WvnMusicCloudList::showSearch()
{
    // the sheet owns its list; it searches the rows shown when it opened
    showSearchSheet(searchList(m_stores, m_list->list()).release());
}

void WvnMusicCloudList::showSearchDemo(Stores stores)
{
    auto found = searchList(stores, demoRows());
    // Two of the nine demo rows remain: "七里香" and "稻香" hold the text, while the directory "收藏",
    // the other names and the artist do not.
    found->search(QStringLiteral("香"));
    showSearchSheet(found.release());
}

void WvnMusicCloudList::downloadChecked()
{
    // Opening the edit mode first gives the user something to tick: the first tap with nothing
    // ticked opens it and shows the toast, a later one downloads the ticked songs.
    m_list->ensureEditOpen();
    if (m_list->checkCount() == 0) {
        MyPopup::showSWinToast(QStringLiteral("请选择要下载的歌曲"));
        return;
    }
    if (SrcStore *src = m_stores.src)
        src->getDownloadController()->addDownloadSongList(checkedSongs());
}

MyListHooks_c WvnMusicCloudList::hooks() const
{
    MyListHooks_c h;
    h.selected = true;
    h.onItemTap = true;
    h.onPositionTap = MyListCtrlBtnState_e::Show;
    h.showBtnTipCount = false;
    // The search sheet keeps the row menu but has no editing, ticking or dragging, as its rows are
    // a filtered part of the directory. Tested before the picker, so a list with m_searchRows
    // takes this form.
    if (m_searchRows) {
        h.onItemMenu = MyListCtrlBtnState_e::Show;
        h.onEditOpen = MyListCtrlBtnState_e::Hide;
        h.onEditSave = MyListCtrlBtnState_e::Hide;
        h.enableCheck = false;
        h.enableDrop = false;
        return h;
    }
    // A picker marks rows through its own choice, so the list's ticking, long press and editing
    // are off; a tap is what chooses.
    if (m_choice) {
        h.onEditOpen = MyListCtrlBtnState_e::Hide;
        h.onEditSave = MyListCtrlBtnState_e::Hide;
        h.onLongPress = false;
        h.enableCheck = false;
        h.enableDrop = false;
        return h;
    }
    // The page alone can be refreshed and have rows removed.
    h.onItemMenu = MyListCtrlBtnState_e::Show;
    h.onReflush = MyListEventState_e::Enable;
    h.onRemoveDo = MyListCtrlBtnState_e::Show;
    h.onRemoveDoItemTip = true;
    return h;
}

bool WvnMusicCloudList::selected(int index)
{
    const auto &rows = m_list->list();
    if (index < 0 || index >= rows.size() || !rows[index].file)
        return false;
    const QString id = rows[index].file->fileNameId;
    // In a picker the mark means chosen; elsewhere it means playing.
    if (m_choice)
        return m_choice->isMarked(id);
    return id == playingFileId();
}

void WvnMusicCloudList::onItemTap(int index)
{
    const auto &rows = m_list->list();
    if (index < 0 || index >= rows.size())
        return;
    if (m_choice) {
        if (const auto toast = m_choice->tap(rows[index]))
            MyPopup::showSWinToast(*toast);
        // The choice lives outside the list, which has to be told to ask selected() again. This
        // runs after a refused tap as well.
        m_list->notify();
        return;
    }
    const std::optional<SongEntity_c> song = rows[index].toSong();
    PlaylistStore *queue = m_stores.lists.playlist;
    if (!song || !queue)
        return;
    // The coroutine holds a weak pointer to the queue and the song by value, not this list, so
    // playing goes on after the page is closed.
    detach([](QPointer<PlaylistStore> queue, SongEntity_c song) -> QCoro::Task<> {
        if (!queue)
            co_return;
        auto playing = queue->play_ssong(queue->slist(), std::move(song), true);
        co_await playing;
    }(QPointer<PlaylistStore>(queue), *song), "WvnMusicCloudList.play");
}

QCoro::Task<bool> WvnMusicCloudList::onReflush()
{
    const auto alive = m_alive.watch();
    MusicCloudStore *s = store();
    if (!s)
        co_return false;
    auto reading = s->cloud_netGetRootDir();
    const auto dir = co_await reading;
    if (!alive || !dir)
        co_return false;
    // True only when new rows were really put in; in the demo takeRows() refuses and the refresh
    // reports false.
    co_return takeRows();
}

void WvnMusicCloudList::onPositionTap()
{
    const QString id = m_choice ? QString() : playingFileId();
    if (m_choice && m_choice->chosen().isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("还没有选择歌曲"));
        return;
    }
    // Scrolls to the first marked row in a picker, and to the playing file elsewhere.
    m_list->scrollToFirstWhen([this, id](const MusicCloudListItem_c &r, int) {
        return r.file && (m_choice ? m_choice->isMarked(r.file->fileNameId) : r.file->fileNameId == id);
    });
}

QString WvnMusicCloudList::onRemoveDoItemTip(int index)
{
    const auto &rows = m_list->list();
    return index >= 0 && index < rows.size() && rows[index].file ? rows[index].file->info.name : QString();
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnMusicCloudList::onRemoveDo(QList<int> checks)
{
    MusicCloudStore *s = store();
    if (!s || !s->cloudDir) {
        MyPopup::showSWinToast(QStringLiteral("请刷新文件列表后重试"));
        co_return std::nullopt;
    }
    const auto alive = m_alive.watch();
    // Sorted and then walked backwards, so the ids go from the bottom row up: ticks 4, 1, 3 give
    // the files of rows 4, 3, 1. Directories and stale indexes are skipped.
    std::sort(checks.begin(), checks.end());
    QStringList ids;
    const auto &rows = m_list->list();
    for (auto it = checks.crbegin(); it != checks.crend(); ++it)
        if (*it >= 0 && *it < rows.size() && rows[*it].file)
            ids << rows[*it].file->fileNameId;
    auto removing = s->removeFiles(ids, false);
    // The order matters: the wait comes first and alive is tested after it, so an object destroyed
    // during the removal is noticed before m_list is used.
    if (!co_await removing || !alive)
        co_return MyListCtrlBehavior_e::None;
    // the rows are found again by file id: the list may have changed meanwhile
    const QSet<QString> gone(ids.cbegin(), ids.cend());
    QList<MusicCloudListItem_c> kept;
    for (const MusicCloudListItem_c &r : m_list->list())
        if (!r.file || !gone.contains(r.file->fileNameId))
            kept << r;
    m_list->update_list(kept);
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

QCoro::Task<bool> WvnMusicCloudList::onEditSave(bool)
{
    MusicCloudStore *s = store();
    if (!s || !s->cloudDir)
        co_return false;
    // The order is saved as file ids from top to bottom; directories have no file id and are left
    // out.
    QStringList order;
    for (const MusicCloudListItem_c &r : m_list->list())
        if (r.file)
            order << r.file->fileNameId;
    auto saving = s->saveOrder(order);
    co_return co_await saving;
}

QCoro::Task<bool> WvnMusicCloudList::removeOne(QString fileNameId)
{
    MusicCloudStore *s = store();
    if (!s || !s->cloudDir) {
        MyPopup::showSWinToast(QStringLiteral("请刷新文件列表后重试"));
        co_return false;
    }
    const auto alive = m_alive.watch();
    auto removing = s->removeFiles({fileNameId}, false);
    if (!co_await removing || !alive)
        co_return false;
    // Filtered by id over the list as it is now, since rows may have moved during the wait.
    // Directory rows are kept.
    QList<MusicCloudListItem_c> kept;
    for (const MusicCloudListItem_c &r : m_list->list())
        if (!r.file || r.file->fileNameId != fileNameId)
            kept << r;
    m_list->update_list(kept);
    // This path does not go through onRemoveDo() and its answer to the list, so the remaining
    // order is saved here.
    auto saving = onEditSave(true);
    co_return co_await saving;
}

QCoro::Task<> WvnMusicCloudList::editFile(QString fileNameId)
{
    const auto alive = m_alive.watch();
    auto opening = WvnRoute_c::toNamed(QStringLiteral("/plugins/cloud/editSong"), fileNameId);
    const QVariant result = co_await opening;
    // The edit page closes with true after a successful save; leaving it in another way gives no
    // true, and the rows are not taken again.
    if (!alive || !result.toBool())
        co_return;
    takeRows();
}

QCoro::Task<std::optional<MyListMenuAnswer_c>> WvnMusicCloudList::onItemMenu(int index, QList<MyListMenuItem_c> entries)
{
    const auto &rows = m_list->list();
    if (index < 0 || index >= rows.size())
        co_return std::nullopt;
    // The row is copied, and the actions below capture values from it, because they run later,
    // when `index` may point at another row or none.
    const MusicCloudListItem_c row = rows[index];
    const std::optional<SongEntity_c> song = row.toSong();
    const QString id = row.file ? row.file->fileNameId : QString();
    QPointer<WvnMusicCloudList> self(this);
    const auto noSong = [] { MyPopup::showSWinToast(QStringLiteral("这不是一首歌曲")); };
    QList<MyListMenuItem_c> own;
    MyListMenuItem_c other{QStringLiteral("添加到其他歌单"), QStringLiteral("将选择的歌曲批量添加到其他歌单"), {}, QStringLiteral("share")};
    other.action = [lists = m_stores.lists, song, noSong] {
        if (!song)
            return noSong();
        detach([](PlaylistViewStores lists, SongEntity_c song) -> QCoro::Task<> {
            auto adding = SongBottomSheet::showAppendSongToList(lists, {song});
            co_await adding;
        }(lists, *song), "WvnMusicCloudList.addToOther");
    };
    own << other;
    MyListMenuItem_c queue{QStringLiteral("添加到播放列表"), QStringLiteral("将选择的歌曲批量添加到播放列表"), {}, QStringLiteral("share")};
    queue.action = [playlist = m_stores.lists.playlist, song, noSong] {
        if (!song)
            return noSong();
        SongBottomSheet::appendSongToPlaylist(playlist, {*song});
    };
    own << queue;
    MyListMenuItem_c info {QStringLiteral("详情"), {}, {}, QStringLiteral("info")};
    info.action = [song, noSong] {
        if (!song)
            return noSong();
        // the details sheet as the root installed it, over its media tools
        if (WvnSongListPorts::get().showSongInfo)
            WvnSongListPorts::get().showSongInfo(*song);
    };
    own << info;
    // Changing and deleting cloud files is offered on the page alone; the search sheet's menu ends
    // with the download entry.
    const bool pageList = !m_searchRows && !m_choice;
    if (pageList) {
        MyListMenuItem_c edit {QStringLiteral("修改信息"), {}, {}, QStringLiteral("edit")};
        edit.action = [self, id] {
            if (self && !id.isEmpty())
                detach(self->editFile(id), "WvnMusicCloudList.edit");
        };
        own << edit;
    }
    MyListMenuItem_c download {QStringLiteral("下载"), {}, {}, QStringLiteral("download")};
    download.action = [src = QPointer<SrcStore>(m_stores.src), song] {
        if (!song)
            return;
        if (src)
            src->getDownloadController()->addDownloadSongList({*song});
    };
    own << download;
    if (!pageList)
        co_return MyListMenuAnswer_c {
            song ? std::optional<QString>(song->name) : std::nullopt, std::nullopt, own + entries};
    MyListMenuItem_c remove{QStringLiteral("删除"), {}, {}, QStringLiteral("subtract")};
    remove.action = [self, id, name = song ? song->name : QString()] {
        // A directory row has no file id, so the entry does nothing for it, not even ask.
        if (!self || id.isEmpty())
            return;
        confirmThenRemove(
            self.data(), name,
            [self, id]() -> QCoro::Task<> {
                // `self` needs no test of its own here: it is the owner handed to
                // confirmThenRemove(), which checks it just before calling this.
                auto removing = self->removeOne(id);
                co_await removing;
            },
            "WvnMusicCloudList.remove");
    };
    own << remove;
    co_return MyListMenuAnswer_c{song ? std::optional<QString>(song->name) : std::nullopt, std::nullopt, own + entries};
}

QList<SongEntity_c> WvnMusicCloudList::checkedSongs() const
{
    QList<int> checks = m_list->checkList();
    // Sorted so that the songs follow the rows on screen, not the order of ticking: ticks 5, 0, 2
    // with a directory in row 0 give the songs of rows 2 and 5.
    std::sort(checks.begin(), checks.end());
    QList<SongEntity_c> songs;
    for (int i : checks)
        if (i >= 0 && i < m_list->list().size())
            if (const auto song = m_list->list()[i].toSong())
                songs << *song;
    return songs;
}

QCoro::Task<std::optional<QList<MyListMenuItem_c>>> WvnMusicCloudList::onMenuTap(QList<MyListMenuItem_c> entries, bool)
{
    QPointer<WvnMusicCloudList> self(this);
    QList<MyListMenuItem_c> own;
    // A search sheet or a picker gets the list's own entries back unchanged; the additions below
    // are for the page.
    if (m_searchRows || m_choice)
        co_return entries;
    if (canUpload()) {
        MyListMenuItem_c up{QStringLiteral("上传歌曲"), {}, {}, QStringLiteral("upload")};
        up.action = [self] {
            if (self)
                self->upload();
        };
        own << up;
    }
    MyListMenuItem_c find {QStringLiteral("搜索"), {}, {}, QStringLiteral("search")};
    // The actions hold a weak pointer, as the menu may still be open when the list is gone.
    find.action = [self] {
        if (self)
            self->showSearch();
    };
    own << find;
    // the ticked songs; a toast when there are none
    const auto ticked = [self]() -> std::optional<QList<SongEntity_c>> {
        if (!self)
            return std::nullopt;
        if (self->m_list->checkCount() == 0) {
            MyPopup::showSWinToast(QStringLiteral("请选择要添加的歌曲"));
            return std::nullopt;
        }
        const QList<SongEntity_c> songs = self->checkedSongs();
        // Ticks can exist without a song among them, when only directories are ticked, so this
        // case has a toast of its own.
        if (songs.isEmpty()) {
            MyPopup::showSWinToast(QStringLiteral("选择的内容中没有歌曲"));
            return std::nullopt;
        }
        return songs;
    };
    MyListMenuItem_c other{QStringLiteral("添加到其他歌单"), QStringLiteral("将选择的歌曲批量添加到其他歌单"), {},
                           QStringLiteral("share")};
    other.action = [lists = m_stores.lists, ticked] {
        if (const auto songs = ticked())
            detach([](PlaylistViewStores lists, QList<SongEntity_c> songs) -> QCoro::Task<> {
                auto adding = SongBottomSheet::showAppendSongToList(lists, songs);
                co_await adding;
            }(lists, *songs), "WvnMusicCloudList.checkedToOther");
    };
    MyListMenuItem_c queue{QStringLiteral("添加到播放列表"), QStringLiteral("将选择的歌曲批量添加到播放列表"), {},
                           QStringLiteral("share")};
    queue.action = [playlist = m_stores.lists.playlist, ticked] {
        if (const auto songs = ticked())
            SongBottomSheet::appendSongToPlaylist(playlist, *songs);
    };
    MyListMenuItem_c download {
        QStringLiteral("下载"), QStringLiteral("下载选中的网络歌曲"), {}, QStringLiteral("download")};
    // Does not use `ticked`: downloadChecked() has its own toast and opens the edit mode first.
    download.action = [self] {
        if (self)
            self->downloadChecked();
    };
    own << other << queue << download;
    // The page's own entries come before the ones the list passed in.
    co_return own + entries;
}
