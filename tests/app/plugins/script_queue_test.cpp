// test-label: tasks
// test-timeout: 400
// The automated tasks in the running program: the application root's stores and ports,
// the real play queue and libmpv (null output, in real time), a real database. A song of
// someone else's list brings {开始播放 → 音量 130, 退出应用}: it runs neither there, nor
// replayed from the history, nor once added to a local list or to the queue; allowing
// the list runs the list's own tasks only. A task saved while its song plays is the one
// the next repeat runs; a "播放到" trigger fires once at 0.5x, 1x and 2x; the runtime
// follows the plug-in as it is removed and installed again.
#include "app/playlists/playlist_views.h"
#include "app/shell/app_root.h"
#include "database/sql/record_rows.h"
#include "manager/audio_player.h"
#include "manager/mpv_engine.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_store.h"
#include "store/playlists/song_list.h"
#include "store/plugins/plugins_store.h"
#include "store/plugins/script_manager.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/root_rig.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kPlayMs = 60000; // a start and a few seconds of play, on a loaded machine

ScriptEntity_c queueTasks(const char *json)
{
    return ScriptEntity_c::fromJson(Json::parse(json));
}

SongEntity_c queueSong(qint64 sid, const QString &path, const char *tasks = nullptr)
{
    SongEntity_c s(sid, QFileInfo(path).completeBaseName(), QStringLiteral("歌手"), std::nullopt, {},
                   {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))});
    if (tasks)
        s.script = queueTasks(tasks);
    return s;
}

// The foreign song's tasks: louder than the listener set, and the exit countdown.
constexpr const char *kForeignSongTasks
    = R"({"list":[{"type":30,"conditionlist":[{"type":100}],"worklist":[{"type":141,"data":{"setVolume":130}},{"type":150}]}]})";

int countOf(const ScriptedPopup &popup, const QString &shown)
{
    return int(popup.shown().count(shown));
}

} // namespace

class ScriptQueueTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void foreignTasksStayBehind();
    void savedTasksRunAtTheNextRepeat();
    void seekFiresOnceAtEachSpeed();
    void runtimeFollowsThePluginSwitch();

private:
    // Plays the song of the list and waits until it has played `ms` of itself.
    void playFor(const PlaylistEntity_c &list, const SongEntity_c &song, qint64 ms);
    // A new local list holding the songs, as stored.
    PlaylistEntity_c localList(const QString &name, const QList<SongEntity_c> &songs);
    bool noForeignTaskRan(const ScriptedPopup &popup) const;

    QTemporaryDir m_dir;
    QString m_foreignFile;
    QString m_otherForeignFile;
    QString m_ownFile;
    QString m_longFile;
    std::unique_ptr<RootRig> m_rig;
    PlaylistStore *m_queue = nullptr;
    AudioStore *m_audio = nullptr;
    WvnScriptManager *m_scripts = nullptr;
    PluginsStore *m_plugins = nullptr;
};

void ScriptQueueTest::initTestCase()
{
    // timed: the position comes about once a second of real time, as for a listener
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "no"}});
    m_foreignFile = makeSineWav(m_dir.path(), QStringLiteral("别人的歌.wav"), 3);
    m_otherForeignFile = makeSineWav(m_dir.path(), QStringLiteral("另一首.wav"), 3);
    m_ownFile = makeSineWav(m_dir.path(), QStringLiteral("自己的歌.wav"), 4);
    m_longFile = makeSineWav(m_dir.path(), QStringLiteral("长一些.wav"), 6);
    m_rig = std::make_unique<RootRig>();
    QVERIFY(m_rig->start());
    m_queue = m_rig->root.playlistStore;
    m_audio = m_rig->root.audioStore;
    m_scripts = m_rig->root.scriptManager;
    m_plugins = m_rig->root.pluginsStore;
    QVERIFY(!m_scripts->isStarted());
    // installed while the program runs: the tasks run from now on, no restart asked
    ScriptedPopup popup;
    wait(m_plugins->install(*m_plugins->autoSwitchInitByTag(5)));
    QVERIFY(m_plugins->enableScript());
    QVERIFY(m_scripts->isStarted());
    QVERIFY(popup.shown().isEmpty());
}

void ScriptQueueTest::cleanupTestCase()
{
    if (m_audio)
        wait(m_audio->player->pause(false));
    m_rig.reset();
}

void ScriptQueueTest::playFor(const PlaylistEntity_c &list, const SongEntity_c &song, qint64 ms)
{
    WvnAudioPlayer_c *player = m_audio->player;
    QVERIFY(wait(m_queue->play_ssong(list, song, false)));
    QTRY_VERIFY_WITH_TIMEOUT(m_queue->ssongSid() == song.sid && player->state() == WvnAudioState_e::Play
                                 && player->current() >= ms,
                             kPlayMs);
}

PlaylistEntity_c ScriptQueueTest::localList(const QString &name, const QList<SongEntity_c> &songs)
{
    PlaylistEntity_c record;
    record.name = name;
    if (!wait(m_queue->localDB_createList(record)))
        return {};
    PlaylistEntity_c made = m_queue->lists_local.last();
    made.setSongs(songs);
    if (!wait(m_queue->localDB_setSongs(made)))
        return {};
    return made;
}

bool ScriptQueueTest::noForeignTaskRan(const ScriptedPopup &popup) const
{
    // a play fades the volume up from 0 on timers of its own, which a loaded machine runs
    // late: what counts is where it comes to rest
    QTest::qWaitFor([this] { return qAbs(m_audio->volume() - 0.5) < 1e-6; }, kPlayMs);
    return qAbs(m_audio->volume() - 0.5) < 1e-6 && countOf(popup, QStringLiteral("snack:『自动任务』退出塔文")) == 0;
}

void ScriptQueueTest::foreignTasksStayBehind()
{
    ScriptedPopup popup;
    popup.pressSnackButtonOf(QStringLiteral("取消")); // an exit countdown, if one ever shows, is called off
    wait(m_audio->setVolume(0.5));
    // someone else's list on the service (nobody is signed in): its own task and its songs' tasks
    PlaylistEntity_c foreign;
    foreign.pid = 1000077;
    foreign.uid = 99;
    foreign.type = 200;
    foreign.state = 200;
    foreign.access = 200;
    foreign.name = QStringLiteral("别人的歌单");
    foreign.script = queueTasks(R"({"list":[{"type":20,"conditionlist":[{"type":111}],"worklist":[{"type":130,"data":{"sendAppNotify":"歌单的任务"}}]}]})");
    const SongEntity_c song = queueSong(501, m_foreignFile, kForeignSongTasks);
    const SongEntity_c other = queueSong(502, m_otherForeignFile,
        R"({"list":[{"type":30,"conditionlist":[{"type":100}],"worklist":[{"type":130,"data":{"sendAppNotify":"外来的歌"}}]}]})");
    foreign.setSongs(QList<SongEntity_c>{song, other});

    // ---- in the list itself, not allowed: nothing runs
    playFor(foreign, song, 1000);
    QVERIFY(noForeignTaskRan(popup));
    QCOMPARE(countOf(popup, QStringLiteral("snack:歌单的任务")), 0);

    // ---- the history row keeps the song, not its tasks; replayed from there nothing runs
    std::shared_ptr<const SongEntity_c> kept;
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        const auto rows = wait(HistorySongEntityDB::findNewestFirst(1));
        kept = rows && !rows->isEmpty() ? rows->first().data() : nullptr;
        return kept && kept->sid == song.sid;
    }(), kPlayMs);
    QVERIFY(!kept->script.list);
    PlaylistEntity_c history;
    history.pid = PlaylistEntity_c::pidHistory;
    history.type = 102;
    history.state = 200;
    const std::optional<QList<SongEntity_c>> historySongs = wait(m_queue->load_playList_song(history));
    QVERIFY(historySongs && !historySongs->isEmpty());
    history.setSongs(*historySongs);
    playFor(history, historySongs->first(), 1000);
    QCOMPARE(m_queue->ssong()->audio.first().src, m_foreignFile);
    QVERIFY(noForeignTaskRan(popup));

    // ---- added to a local list from the foreign list's page; played there nothing runs
    PlaylistEntity_c mine = localList(QStringLiteral("我的歌单"), {});
    QVERIFY(mine.pid >= PlaylistEntity_c::pidLocalFirst);
    WvnSongListPorts &ports = WvnSongListPorts::get();
    const auto savedOther = ports.appendToOther;
    ports.appendToOther = [this, mine](QList<SongEntity_c> songs) {
        return SongBottomSheet::appendSongsToList(m_queue, mine, std::move(songs));
    };
    WvnPlaylistSongs::Options options;
    options.sw.enable_addToOther = true;
    auto ctl = WvnPlaylistSongs::makeController(foreign.song);
    WvnPlaylistSongs page(ctl.get(), foreign, options);
    const auto runEntry = [&page](int row, const QString &title) {
        const std::optional<MyListMenuAnswer_c> menu = wait(page.onItemMenu(row, {}));
        for (const MyListMenuItem_c &item : menu ? menu->entries.value_or(QList<MyListMenuItem_c>{}) : QList<MyListMenuItem_c>{})
            if (item.title == title) {
                item.action();
                return true;
            }
        return false;
    };
    QVERIFY(runEntry(0, QStringLiteral("添加到其他歌单")));
    std::optional<QList<SongEntity_c>> stored;
    QTRY_VERIFY_WITH_TIMEOUT((stored = wait(m_queue->catalogue().localSongsRow(mine.pid))) && stored->size() == 1, kPlayMs);
    ports.appendToOther = savedOther;
    QCOMPARE(stored->first().audio.first().src, m_foreignFile);
    QVERIFY(!stored->first().script.list);
    mine.setSongs(*stored);
    playFor(mine, mine.song.first(), 1000);
    QVERIFY(noForeignTaskRan(popup));

    // ---- added to the queue (the local list now) and played from there: nothing runs
    QVERIFY(runEntry(1, QStringLiteral("添加到播放列表")));
    QTRY_COMPARE_WITH_TIMEOUT(m_queue->slistSongCount(), 2, kPlayMs);
    m_queue->playAt(1);
    QTRY_VERIFY_WITH_TIMEOUT(m_queue->ssong() && m_queue->ssong()->audio.first().src == m_otherForeignFile
                                 && m_audio->player->state() == WvnAudioState_e::Play && m_audio->player->current() >= 1000,
                             kPlayMs);
    QCOMPARE(countOf(popup, QStringLiteral("snack:外来的歌")), 0);

    // ---- the list allowed: its own task runs (the one its sheet shows), its songs' never
    m_scripts->setAllowed(foreign.pid, true);
    playFor(foreign, song, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(countOf(popup, QStringLiteral("snack:歌单的任务")), 1, kPlayMs);
    QVERIFY(noForeignTaskRan(popup));
    m_scripts->setAllowed(foreign.pid, false);
    wait(m_audio->player->pause(false));
}

void ScriptQueueTest::savedTasksRunAtTheNextRepeat()
{
    ScriptedPopup popup;
    const SongEntity_c song = queueSong(601, m_ownFile,
        R"({"list":[{"type":30,"conditionlist":[{"type":100}],"worklist":[{"type":130,"data":{"sendAppNotify":"旧的歌曲任务"}}]}]})");
    PlaylistEntity_c list = localList(QStringLiteral("循环"), {song});
    list.script = queueTasks(R"({"list":[{"type":20,"conditionlist":[{"type":100}],"worklist":[{"type":130,"data":{"sendAppNotify":"旧的歌单任务"}}]}]})");
    QVERIFY(wait(m_queue->localDB_setList(list)));
    m_queue->setPlayModel(MyPlayModel_e::Only);
    QVERIFY(wait(m_queue->play_ssong(list, list.song.first(), false)));
    QTRY_COMPARE_WITH_TIMEOUT(countOf(popup, QStringLiteral("snack:旧的歌曲任务")), 1, kPlayMs);
    QTRY_COMPARE_WITH_TIMEOUT(countOf(popup, QStringLiteral("snack:旧的歌单任务")), 1, kPlayMs);

    // both edited and saved while the song plays, as the list page and the task sheet save them
    PlaylistEntity_c edited = list;
    edited.song[0].script = queueTasks(R"({"list":[{"type":30,"conditionlist":[{"type":100}],"worklist":[{"type":130,"data":{"sendAppNotify":"新的歌曲任务"}}]}]})");
    edited.script = queueTasks(R"({"list":[{"type":20,"conditionlist":[{"type":100}],"worklist":[{"type":130,"data":{"sendAppNotify":"新的歌单任务"}}]}]})");
    QVERIFY(wait(m_queue->localDB_setSongs(edited)));

    // the repeat runs the saved tasks, not the old ones
    QTRY_COMPARE_WITH_TIMEOUT(countOf(popup, QStringLiteral("snack:新的歌曲任务")), 1, kPlayMs);
    QTRY_COMPARE_WITH_TIMEOUT(countOf(popup, QStringLiteral("snack:新的歌单任务")), 1, kPlayMs);
    QCOMPARE(countOf(popup, QStringLiteral("snack:旧的歌曲任务")), 1);
    QCOMPARE(countOf(popup, QStringLiteral("snack:旧的歌单任务")), 1);
    m_queue->setPlayModel(MyPlayModel_e::Order);
    wait(m_audio->player->pause(false));
}

void ScriptQueueTest::seekFiresOnceAtEachSpeed()
{
    ScriptedPopup popup;
    const SongEntity_c song = queueSong(701, m_longFile,
        R"({"list":[{"type":30,"conditionlist":[{"type":103,"data":{"seek":1500}}],"worklist":[{"type":130,"data":{"sendAppNotify":"到点"}}]}]})");
    const PlaylistEntity_c list = localList(QStringLiteral("到点"), {song});
    int expected = 0;
    for (const double speed : {0.5, 1.0, 2.0}) {
        wait(m_audio->setSpeed(speed));
        QCOMPARE(m_audio->speed(), speed);
        // past the mark by more than a notice's step at this speed, short of the end
        playFor(list, list.song.first(), 1800 + qint64(speed * 1000));
        wait(m_audio->player->pause(false));
        ++expected;
        QTRY_VERIFY2_WITH_TIMEOUT(countOf(popup, QStringLiteral("snack:到点")) == expected,
                                  qPrintable(QStringLiteral("%1x: %2").arg(speed).arg(popup.shown().join(u'|'))), kPlayMs);
    }
    QCOMPARE(countOf(popup, QStringLiteral("snack:到点")), 3);
    wait(m_audio->setSpeed(1.0));
}

void ScriptQueueTest::runtimeFollowsThePluginSwitch()
{
    ScriptedPopup popup;
    const SongEntity_c song = queueSong(801, m_longFile,
        R"({"list":[{"type":30,"conditionlist":[{"type":101}],"worklist":[{"type":130,"data":{"sendAppNotify":"每一次"}}]}]})");
    const PlaylistEntity_c list = localList(QStringLiteral("开关"), {song});
    playFor(list, list.song.first(), 300);
    QTRY_VERIFY_WITH_TIMEOUT(countOf(popup, QStringLiteral("snack:每一次")) >= 1, kPlayMs);
    WvnAudioPlayer_c *player = m_audio->player;
    const auto pauseAndResume = [player] {
        wait(player->pause(false));
        const qint64 at = player->current();
        wait(player->resume());
        // played on (or, on a slow machine, from the start again)
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == WvnAudioState_e::Play
                                     && (player->current() >= at + 300 || player->current() < at),
                                 kPlayMs);
    };

    // removed: the playing song's task stops at once
    wait(m_plugins->remove(*m_plugins->installed(5)));
    QVERIFY(!m_scripts->isStarted());
    const int before = countOf(popup, QStringLiteral("snack:每一次"));
    pauseAndResume();
    QCOMPARE(countOf(popup, QStringLiteral("snack:每一次")), before);

    // installed again: the playing song's task runs at once, without a restart
    wait(m_plugins->install(*m_plugins->autoSwitchInitByTag(5)));
    QVERIFY(m_scripts->isStarted());
    pauseAndResume();
    QVERIFY(countOf(popup, QStringLiteral("snack:每一次")) > before);
    wait(player->pause(false));
}

WVN_TEST_MAIN(ScriptQueueTest)
#include "script_queue_test.moc"
