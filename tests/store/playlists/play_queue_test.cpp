// test-label: queue
#include "quillon/util/random.h"
#include "store/playlists/play_queue.h"
#include "store/playlists/playlist_ports.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QMap>

namespace {

SongEntity_c queueSongOf(qint64 sid, const QString &path)
{
    return SongEntity_c(sid, QStringLiteral("歌%1").arg(sid), QStringLiteral("歌手"), std::nullopt, {},
                        {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))});
}

PlaylistEntity_c queueListOf(qint64 pid, int count)
{
    PlaylistEntity_c l;
    l.pid = pid;
    l.type = 101;
    l.state = 200;
    l.access = 200;
    QList<SongEntity_c> songs;
    for (int i = 0; i < count; ++i)
        songs << queueSongOf(i + 1, QStringLiteral("/music/%1.wav").arg(i + 1));
    l.setSongs(songs);
    return l;
}

// The store's side of the queue: its settings as fields, its notices counted.
struct QueueHostDouble : IPlayQueueHost {
    PlayQueueSettings settings;
    int listChanges = 0;
    int songChanges = 0;
    int opened = 0;
    QList<qint64> keptLists; // pids
    PlayQueueSettings queueSettings() const override { return settings; }
    void queueListChanged() override { ++listChanges; }
    void queueSongChanged() override { ++songChanges; }
    void queueSongOpened() override { ++opened; }
    void queueHistoryRecorded() override {}
    void keepQueueList(const PlaylistEntity_c &list) override { keptLists << list.pid; }
    void keepQueueSong(const SongEntity_c &) override {}
};

// A queue without a player: songs become current, none opens.
struct QueueRig {
    WvnAudioPlayer_c *player = nullptr;
    PlaylistStorePorts ports;
    QueueHostDouble host;
    PlayQueue queue{player, ports, host};
};

using Counts = QList<QPair<int, int>>; // (successes, failures) shifts in order

// The task runtime as the queue calls it: which records it binds, and how.
struct RecordingScripts : IPlaylistScriptPort {
    QStringList calls;
    static QString named(const ScriptEntity_c &t) { return t.list ? QString::number(t.list->size()) : QStringLiteral("-"); }
    void bindSongScript(const ScriptEntity_c &t) override { calls << QStringLiteral("song ") + named(t); }
    void disposeSongScript() override { calls << QStringLiteral("song off"); }
    void bindPlaylistScript(const ScriptEntity_c &t) override { calls << QStringLiteral("list ") + named(t); }
    void disposePlaylistScript() override { calls << QStringLiteral("list off"); }
    void rebindSongScript(const ScriptEntity_c &t) override { calls << QStringLiteral("song again ") + named(t); }
    void rebindPlaylistScript(const ScriptEntity_c &t) override { calls << QStringLiteral("list again ") + named(t); }
};

ScriptEntity_c tasksCounted(int n)
{
    ScriptEntity_c t;
    t.list = QList<ScriptItem_c>(n, ScriptItem_c{ScriptType_e::Song, {}, {}});
    return t;
}

} // namespace

class PlayQueueTest : public QObject {
    Q_OBJECT
private slots:
    void shuffleIsUniform();
    void availability_data();
    void availability();
    void hostHearsOfQueueChanges();
    void savedTasksReachTheQueue();
};

void PlayQueueTest::shuffleIsUniform()
{
    // every song lands at the front equally often (a sort with a random comparison does not)
    MyRandom::get().seed(20240601);
    QueueRig r;
    r.host.settings.playModel = MyPlayModel_e::Rand;
    r.host.settings.isReallyRand = false;
    const PlaylistEntity_c list = queueListOf(205, 4);
    QMap<qint64, int> first;
    const int rounds = 8000;
    for (int i = 0; i < rounds; ++i) {
        r.queue.set_slist(list, true);
        ++first[r.queue.slist().song.first().sid];
    }
    QCOMPARE(first.size(), 4);
    for (const int n : first)
        QVERIFY2(qAbs(n - rounds / 4) < rounds / 20, qPrintable(QString::number(n)));
    // real random keeps the list's order
    r.host.settings.isReallyRand = true;
    r.queue.set_slist(list, true);
    QCOMPARE(r.queue.slist().song, list.song);
}

void PlayQueueTest::availability_data()
{
    QTest::addColumn<Counts>("shifts");
    QTest::addColumn<bool>("available");
    QTest::addColumn<int>("faild");
    QTest::addColumn<int>("succ");
    QTest::newRow("no entry plays") << Counts{} << true << 0 << 0;
    QTest::newRow("two failures still play") << Counts{{0, 2}} << true << 2 << 0;
    QTest::newRow("three failures do not") << Counts{{0, 1}, {0, 1}, {0, 1}} << false << 3 << 0;
    QTest::newRow("a success offsets a failure") << Counts{{1, 3}} << true << 3 << 1;
    QTest::newRow("a count below zero is zero") << Counts{{-2, -1}, {0, 2}} << true << 2 << 0;
}

void PlayQueueTest::availability()
{
    QFETCH(Counts, shifts);
    QFETCH(bool, available);
    QFETCH(int, faild);
    QFETCH(int, succ);
    QueueRig r;
    const PlaylistEntity_c list = queueListOf(205, 2);
    r.queue.set_slist(list, false);
    const SongEntity_c song = list.song.at(0);
    for (const auto &[s, f] : shifts)
        r.queue.songSrcAvailableShiftItemNum(song, s, f);
    QCOMPARE(r.queue.isSongAvailable(song), available);
    const SongSrcAvailableValue_c v = r.queue.songSrcAvailable().value(PlayQueue::audioKey(song));
    QCOMPARE(v.faildNum, faild);
    QCOMPARE(v.succNum, succ);
    // the queue plays while any song does; a new queue forgets the counts
    QVERIFY(r.queue.slistSrcIsAvailable());
    r.queue.songSrcAvailableSetItem(list.song.at(1), 5, 0);
    QCOMPARE(r.queue.slistSrcIsAvailable(), available);
    r.queue.set_slist(list, false);
    QVERIFY(r.queue.songSrcAvailable().isEmpty());
}

void PlayQueueTest::hostHearsOfQueueChanges()
{
    QueueRig r;
    const PlaylistEntity_c list = queueListOf(205, 3);
    // without a player the song becomes current and nothing opens
    QVERIFY(!wait(r.queue.set_ssong(list, list.song.at(0), false)));
    QCOMPARE(r.queue.currentSongSid(), 1);
    QCOMPARE(r.host.keptLists, QList<qint64>{205});
    QCOMPARE(r.host.listChanges, 1);
    QCOMPARE(r.host.songChanges, 1);
    QCOMPARE(r.host.opened, 0);
    // another song of the same list keeps the queue; a forced reset keeps the list again
    QVERIFY(!wait(r.queue.set_ssong(list, list.song.at(1), false)));
    QCOMPARE(r.host.keptLists, QList<qint64>{205});
    QVERIFY(!wait(r.queue.set_ssong(list, list.song.at(1), false, true)));
    QCOMPARE(r.host.keptLists, (QList<qint64>{205, 205}));
    QCOMPARE(r.host.songChanges, 3);
    QCOMPARE(r.queue.getSsongIndex(), 1);

    // the queue's copy follows the stored list's marks, for its own pid only
    r.queue.setSlistStar(true);
    QVERIFY(r.queue.slist().isstar);
    const qint64 listen = r.queue.slist().listen;
    r.queue.countSlistListen(206);
    QCOMPARE(r.queue.slist().listen, listen);
    r.queue.countSlistListen(205);
    QCOMPARE(r.queue.slist().listen, listen + 1);
    r.queue.clearSlistMarks();
    QVERIFY(!r.queue.slist().isstar);
    QCOMPARE(r.host.listChanges, 5);

    // a lyric binding reaches the song with the same id and sources, in the same list only
    const SongLyricSrc_c binding(QStringLiteral("/music/2.lrc"), nullptr);
    SongEntity_c other = list.song.at(1);
    other.audio = {SongAudioSrc_c(QStringLiteral("/music/elsewhere.wav"), SongAudioSrcInfo_c(MySrcType_e::Local))};
    r.queue.bindSongLyric(206, list.song.at(1), binding);
    r.queue.bindSongLyric(205, other, binding);
    QCOMPARE(r.queue.slist().song.at(1).lyric, list.song.at(1).lyric);
    r.queue.bindSongLyric(205, list.song.at(1), binding);
    QCOMPARE(r.queue.slist().song.at(1).lyric, SongAppendLyricInfo_c::copySrcItem(binding));
    QCOMPARE(r.queue.slist().song.at(0).lyric, list.song.at(0).lyric);
}

void PlayQueueTest::savedTasksReachTheQueue()
{
    // a list's tasks or its songs' saved while it is the queue: the queue's copy takes
    // them by sid, the playing song's and the list's are bound again at once, and the
    // song "previous" returns to in random play carries them too
    MyRandom::get().seed(7);
    QueueRig r;
    RecordingScripts scripts;
    r.ports.scripts = &scripts;
    r.host.settings.playModel = MyPlayModel_e::Rand;
    const PlaylistEntity_c list = queueListOf(205, 3);
    QVERIFY(!wait(r.queue.set_ssong(list, list.song.at(0), false)));
    QVERIFY(!wait(r.queue.next_click(true, true, false)));
    QVERIFY(r.queue.beforeNextSong() && r.queue.beforeNextSong()->sid == 1);
    const qint64 playing = *r.queue.currentSongSid();
    scripts.calls.clear();

    QList<SongEntity_c> saved = list.song;
    for (SongEntity_c &s : saved)
        s.script = tasksCounted(int(s.sid));
    const ScriptEntity_c listTasks = tasksCounted(5);
    r.queue.followSavedTasks(206, &listTasks, &saved); // another list: nothing
    QVERIFY(scripts.calls.isEmpty());
    r.queue.followSavedTasks(205, &listTasks, &saved);
    QCOMPARE(scripts.calls, (QStringList{QStringLiteral("list again 5"), QStringLiteral("song again %1").arg(playing)}));
    for (const SongEntity_c &s : r.queue.slist().song)
        QCOMPARE(s.script, tasksCounted(int(s.sid)));
    QCOMPARE(r.queue.ssong()->script, tasksCounted(int(playing)));
    QCOMPARE(r.queue.beforeNextSong()->script, tasksCounted(1));
    // saved again unchanged: nothing is bound again
    scripts.calls.clear();
    r.queue.followSavedTasks(205, &listTasks, &saved);
    QVERIFY(scripts.calls.isEmpty());
}

WVN_TEST_MAIN(PlayQueueTest)
#include "play_queue_test.moc"
