// test-label: nowplaying
// The now-playing queue's list: removal from its edit mode and from item menus, the
// save that makes the edited rows the queue, and a new view when another list plays.
#include "app/nowplaying/music_warp.h"
#include "app/nowplaying/music_warp_queue.h"
#include "quillon/componets/global/scale.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QSignalSpy>

namespace {

SongEntity_c queueSong(qint64 sid)
{
    return SongEntity_c(sid, QStringLiteral("歌%1").arg(sid), QStringLiteral("歌手"));
}

QList<qint64> sidsOf(const WvnSongListStore &ctl)
{
    QList<qint64> out;
    for (const SongEntity_c &s : ctl.list())
        out << s.sid;
    return out;
}

PlaylistEntity_c queueList(qint64 pid, const QList<qint64> &sids)
{
    PlaylistEntity_c l;
    l.pid = pid;
    l.type = 101;
    QList<SongEntity_c> songs;
    for (qint64 sid : sids)
        songs << queueSong(sid);
    l.setSongs(songs);
    return l;
}

} // namespace

class MusicWarpQueueTest : public QObject {
    Q_OBJECT
private slots:
    void editModeRemovesLastFirst();
    void itemMenuRemoval();
    void followsTheQueueButKeepsAnOpenEdit();
    void aListBesideTheCoverInAWideWindow();
};

void MusicWarpQueueTest::editModeRemovesLastFirst()
{
    auto ctl = WvnPlaylistSongs::makeController({});
    MusicWarpQueueSongs songs(ctl.get(), queueList(200, {}));
    songs.setPlaylistSongs(queueList(200, {0, 1, 2, 3, 4, 5, 6}).song);
    QVERIFY(ctl->hasPosition());
    // the remove control is offered in edit mode
    QVERIFY(songs.hooks().onRemoveDo == MyListCtrlBtnState_e::Show);
    const auto answer = wait(songs.onRemoveDo({2, 5}));
    QCOMPARE(answer, MyListCtrlBehavior_e::SaveAndUpdate);
    QCOMPARE(sidsOf(*ctl), (QList<qint64>{0, 1, 3, 4, 6}));
    // out of order, twice and past the end: each existing row once
    wait(songs.onRemoveDo({4, 0, 4, 9}));
    QCOMPARE(sidsOf(*ctl), (QList<qint64>{1, 3, 4}));
}

void MusicWarpQueueTest::itemMenuRemoval()
{
    auto queue = WvnPlaylistSongs::makeController(queueList(200, {1, 2, 1, 3}).song);
    // from the queue itself: that row only, though song 1 is there twice
    QVERIFY(MusicWarpQueueSongs::removeFromQueue(*queue, *queue, queueSong(1), 2));
    QCOMPARE(sidsOf(*queue), (QList<qint64>{1, 2, 3}));
    // from another list: its row, then the queue's first entry of the song
    auto other = WvnPlaylistSongs::makeController(queueList(201, {3, 1}).song);
    QVERIFY(MusicWarpQueueSongs::removeFromQueue(*other, *queue, queueSong(1), 1));
    QCOMPARE(sidsOf(*other), (QList<qint64>{3}));
    QCOMPARE(sidsOf(*queue), (QList<qint64>{2, 3}));
    QVERIFY(!MusicWarpQueueSongs::removeFromQueue(*other, *queue, queueSong(9), 0));
    QCOMPARE(sidsOf(*queue), (QList<qint64>{2, 3}));
}

void MusicWarpQueueTest::followsTheQueueButKeepsAnOpenEdit()
{
    MusicWarpQueue queue({}, 960);
    QSignalSpy views(&queue, &MusicWarpQueue::songsChanged);
    queue.queueChanged(queueList(200, {1, 2, 3}));
    QCOMPARE(views.size(), 1);
    const WvnPlaylistSongs *first = queue.songs();
    QCOMPARE(sidsOf(*queue.controller()), (QList<qint64>{1, 2, 3}));
    // the same list changing keeps the view
    queue.queueChanged(queueList(200, {1, 3}));
    QCOMPARE(queue.songs(), first);
    QCOMPARE(sidsOf(*queue.controller()), (QList<qint64>{1, 3}));
    // the user's reordering is not overwritten while edit mode is open
    queue.controller()->editOpen();
    QVERIFY(queue.controller()->isEdit());
    queue.controller()->dragItem(0, 2);
    queue.queueChanged(queueList(200, {1, 3, 4}));
    QCOMPARE(sidsOf(*queue.controller()), (QList<qint64>{3, 1}));
    // another list plays: a view of its own, out of edit mode, its songs at once
    queue.queueChanged(queueList(201, {7, 8}));
    QCOMPARE(views.size(), 2);
    QVERIFY(!queue.controller()->isEdit());
    QCOMPARE(sidsOf(*queue.controller()), (QList<qint64>{7, 8}));
}

void MusicWarpQueueTest::aListBesideTheCoverInAWideWindow()
{
    // made while the window is wide: the queue has half of it, a list rather than a grid
    MusicWarpQueue queue({}, 1280);
    QVERIFY(!queue.controller()->isGrid());
}

WVN_TEST_MAIN(MusicWarpQueueTest)
#include "music_warp_queue_test.moc"
