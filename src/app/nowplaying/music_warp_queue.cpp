#include "app/nowplaying/music_warp_queue.h"

#include "quillon/store/store.h"
#include "store/playlists/playlist_store.h"

#include <QPointer>

#include <algorithm>

namespace {
// The store's queue with `songs` in it; false without a store.
bool saveQueueSongs(PlaylistStore *store, const QList<SongEntity_c> &songs)
{
    if (!store)
        return false;
    PlaylistEntity_c queue = store->slist();
    queue.setSongs(songs);
    store->set_slist(queue, false);
    return true;
}
} // namespace

MusicWarpQueueSongs::MusicWarpQueueSongs(WvnSongListStore *controller, PlaylistEntity_c queue, Queue target,
                                         QObject *parent)
    : WvnPlaylistSongs(controller, std::move(queue), queueOptions(controller, target), parent)
{
    // the base took its own hooks while this one was not built yet
    controller->setAdapter(this);
}

MyListHooks_c MusicWarpQueueSongs::hooks() const
{
    MyListHooks_c h = WvnPlaylistSongs::hooks();
    h.onRemoveDo = MyListCtrlBtnState_e::Show;
    return h;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> MusicWarpQueueSongs::onRemoveDo(QList<int> checks)
{
    for (int i : MusicWarpQueue::removalOrder(std::move(checks)))
        if (i >= 0 && i < controller()->count())
            controller()->removeAt({i});
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

bool MusicWarpQueueSongs::removeFromQueue(WvnSongListStore &from, WvnSongListStore &queue, const SongEntity_c &song,
                                          int index)
{
    const bool inRange = index >= 0 && index < from.count();
    if (inRange)
        from.removeAt({index});
    from.notify();
    // the menu of the queue itself: that row only, even when the song is there twice
    if (&from == &queue)
        return inRange;
    const QList<SongEntity_c> &items = queue.list();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].sid == song.sid) {
            queue.removeAt({i});
            queue.notify();
            return true;
        }
    }
    return false;
}

WvnPlaylistSongs::Options MusicWarpQueueSongs::queueOptions(WvnSongListStore *queueController, const Queue &target)
{
    QPointer<PlaylistStore> store = target.store;
    Options o;
    o.sw.enable_menuEdit_sort = true;
    o.sw.enable_addToOther = true;
    o.sw.enable_addToPlaylist = false;
    o.sw.enable_btnPlay = false;
    o.removeTipTitle = QStringLiteral("移出播放列表");
    o.positionBtnTitle = QStringLiteral("滚动到正在播放的歌曲");
    // a tap plays that row of the queue itself (the page is already open)
    o.onItemTap = [queueController, store, isLocked = target.isLocked](int index) {
        if (store && !queueController->isEdit() && !(isLocked && isLocked()))
            store->playAt(index);
    };
    o.onItemRemoveDo = [queueController](WvnSongListStore &from, SongEntity_c song, int index) -> QCoro::Task<bool> {
        co_return removeFromQueue(from, *queueController, song, index);
    };
    MyListCtrlBtn_c<EditFn> hidden;
    o.onItemEdit = hidden;
    MyListCtrlBtn_c<SaveFn> save;
    save.state = MyListCtrlBtnState_e::Show;
    save.callback = [store](QList<SongEntity_c> songs, bool) -> QCoro::Task<bool> {
        co_return saveQueueSongs(store, songs);
    };
    o.onEditSave = save;
    return o;
}

// ---------------------------------------------------------------- the controller

MusicWarpQueue::MusicWarpQueue(MusicWarpQueueSongs::Queue target, double viewWidth, QObject *parent)
    : QObject(parent)
    , m_target(std::move(target))
{
    MyListOptions_c options;
    options.layoutType = std::nullopt;
    // the queue takes half the page beside the cover in the row layout: a list there
    options.widthForAutoAnalysis = viewWidth / 2;
    m_ctl = WvnPlaylistSongs::makeController({}, options);
    m_songs = std::make_unique<MusicWarpQueueSongs>(m_ctl.get(), PlaylistEntity_c(), m_target);
}

MusicWarpQueue::~MusicWarpQueue()
{
    // the controller outlives no adapter of its own
    m_ctl->setAdapter(nullptr);
}

void MusicWarpQueue::queueChanged(const PlaylistEntity_c &queue)
{
    emit listChanged();
    emit playingRowChanged();
    if (queue.pid != m_pid) {
        // another list plays: a view of its own (its menus depend on the list)
        m_pid = queue.pid;
        auto next = std::make_unique<MusicWarpQueueSongs>(m_ctl.get(), queue, m_target);
        std::swap(m_songs, next);
        next.release()->deleteLater(); // a view may still be bound to the old one
        if (m_ctl->isEdit())
            m_ctl->editExit();
        m_songs->setPlaylistSongs(queue.song);
        if (m_editWhenFilled && !queue.song.isEmpty()) {
            m_editWhenFilled = false;
            m_ctl->editOpen();
        }
        emit songsChanged();
        return;
    }
    // the user's own edit is not overwritten while it is open
    if (!m_ctl->isEdit())
        m_songs->setPlaylistSongs(queue.song);
}

bool MusicWarpQueue::scrollsOnSongChange() const
{
    const PlaylistStore *store = m_target.store;
    return store && store->doScrollToSSong.value();
}

void MusicWarpQueue::songChanged()
{
    emit playingRowChanged();
    // the controller is made before the stores run: the highlighted row is moved here
    m_ctl->selectedChanged();
    m_ctl->notify();
    // several changes within 500 ms scroll once, to the last
    m_scroll.start(500, [this] {
        const PlaylistStore *store = m_target.store;
        if (!scrollsOnSongChange() || !store->ssong())
            return;
        const qint64 sid = store->ssong()->sid;
        m_ctl->scrollToFirstWhen([sid](const SongEntity_c &s, int) { return s.sid == sid; });
    });
}

// ---------------------------------------------------------------- the queue sub-page

bool MusicWarpQueue::hasQueue() const
{
    const PlaylistStore *p = m_target.store;
    return p && p->slistPid() >= 1;
}

QString MusicWarpQueue::queueName() const
{
    const PlaylistStore *p = m_target.store;
    return p ? p->slistName() : QString();
}

int MusicWarpQueue::playingRow() const
{
    const PlaylistStore *p = m_target.store;
    return p ? p->getSsongIndex() : -1;
}

void MusicWarpQueue::playRow(int row)
{
    if (m_target.isLocked && m_target.isLocked())
        return;
    if (PlaylistStore *p = m_target.store)
        p->playAt(row);
}

void MusicWarpQueue::queueToPlaying()
{
    WvnPlaylistSongs::defOnPosition(*m_ctl);
}

void MusicWarpQueue::removeRow(int row)
{
    PlaylistStore *p = m_target.store;
    if (!p || row < 0 || row >= p->slist().song.size())
        return;
    PlaylistEntity_c list = p->slist();
    list.song.removeAt(row);
    p->set_slist(list, false);
}

QList<int> MusicWarpQueue::removalOrder(QList<int> positions)
{
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}
