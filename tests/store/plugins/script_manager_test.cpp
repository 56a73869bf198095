// test-label: tasks
#include "entity/script_texts.h"
#include "store/plugins/script_manager.h"
#include "support/popup_double.h"
#include "support/test_support.h"

#include <QTest>

#include <limits>

namespace {

ScriptEntity_c tasksOf(const char *json)
{
    return ScriptEntity_c::fromJson(Json::parse(json));
}

} // namespace

// The task runtime on the manual clock, with recording ports.
class ScriptManagerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startPlayOncePerBindingEveryPlayAlways();
    void seekWhereTheTimeIsCrossed();
    void seekOnceAtAnySpeed_data();
    void seekOnceAtAnySpeed();
    void outsideValuesAreHeld();
    void savedTasksTakeTheOldOnesPlace();
    void stoppedRuntimeRunsNothing();
    void initAndDisposeByKind();
    void timedWorksAndTheirValues();
    void delayedWorksFollowTheSong();
    void exitCountdownCancelled();
    void hideCountdownRunsOut();
    void foreignListWaitsUntilAllowed();
    void whoseListItIs_data();
    void whoseListItIs();
    void notStartedRunsNothing();
    void texts();

private:
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<WvnScriptManager> m_m;
    QStringList m_calls;
    ScriptListOwner_c m_owner;
};

void ScriptManagerTest::init()
{
    m_clock = std::make_unique<ManualClock>();
    m_m = std::make_unique<WvnScriptManager>();
    m_calls.clear();
    m_owner = ScriptListOwner_c{200, true};
    ScriptWorkPorts &p = m_m->ports;
    p.play = [this] { m_calls << "play"; };
    p.pause = [this] { m_calls << "pause"; };
    p.seek = [this](qint64 ms) { m_calls << QStringLiteral("seek %1").arg(ms); };
    p.setVolume = [this](double v) { m_calls << QStringLiteral("volume %1").arg(v); };
    p.setSpeed = [this](double v) { m_calls << QStringLiteral("speed %1").arg(v); };
    p.next = [this] { m_calls << "next"; };
    p.setPlayModel = [this](int c) { m_calls << QStringLiteral("mode %1").arg(c); };
    p.isLightTheme = [] { return false; };
    p.isNightTheme = [] { return false; };
    p.useLight = [this] { m_calls << "light"; };
    p.useNight = [this] { m_calls << "night"; };
    p.closeApp = [this] { m_calls << "close"; };
    p.hideWindow = [this] { m_calls << "hide"; };
    p.currentList = [this] { return m_owner; };
    m_m->initDo();
}

void ScriptManagerTest::cleanup()
{
    m_m.reset();
    MyPopup::get().resetForTests();
    m_clock.reset();
}

void ScriptManagerTest::startPlayOncePerBindingEveryPlayAlways()
{
    // two tasks on StartPlay both run on the first Play, neither on a resume; EveryPlay runs each time
    m_m->bindSongScript(tasksOf(R"({"list":[
        {"type":30,"conditionlist":[{"type":100}],"worklist":[{"type":101}]},
        {"type":30,"conditionlist":[{"type":100}],"worklist":[{"type":110}]},
        {"type":30,"conditionlist":[{"type":101}],"worklist":[{"type":120}]}]})"));
    m_m->notifyAudioState(WvnAudioState_e::Play);
    QCOMPARE(m_calls, (QStringList{"pause", "next", "light"}));
    m_m->notifyAudioState(WvnAudioState_e::Pause);
    m_m->notifyAudioState(WvnAudioState_e::Play);
    QCOMPARE(m_calls, (QStringList{"pause", "next", "light", "light"}));
    // the same song again: fresh latches, StartPlay once more
    m_m->disposeSongScript();
    QCOMPARE(m_m->listenerCounts(), (QList<qsizetype>{0, 0, 0, 0}));
    m_m->bindSongScript(tasksOf(R"({"list":[{"type":30,"conditionlist":[{"type":100}],"worklist":[{"type":101}]}]})"));
    m_m->notifyAudioState(WvnAudioState_e::Play);
    QCOMPARE(m_calls.last(), QStringLiteral("pause"));
}

void ScriptManagerTest::seekWhereTheTimeIsCrossed()
{
    // StartPlay and Seek at one minute: works when play passes it, again after a jump back
    m_m->bindSongScript(tasksOf(R"({"list":[{"type":30,"conditionlist":[{"type":100},{"type":103,"data":{"seek":60000}}],"worklist":[{"type":122}]},
        {"type":30,"conditionlist":[{"type":103,"data":{"seek":2.5}}],"worklist":[{"type":100}]}]})"));
    m_m->notifyPosition(60000); // before Play: the StartPlay latch is not set
    QVERIFY(m_calls.isEmpty());
    m_m->notifyAudioState(WvnAudioState_e::Play);
    for (qint64 pos : {59999, 60000, 61000, 61001, 30000, 60500})
        m_m->notifyPosition(pos);
    // the Seek latch was set before Play, so Play itself completes the task; then the
    // crossing at 60000 (after the jump back to 59999) and at 60500 after the jump back
    // to 30000; 61000 and 61001 are past it already; 2.5 never arms
    QCOMPARE(m_calls, (QStringList{"light", "light", "light"}));
}

void ScriptManagerTest::seekOnceAtAnySpeed_data()
{
    // notices come about once a second of real time: at a speed, that many seconds of the song apart
    QTest::addColumn<qint64>("firstMs");
    QTest::addColumn<qint64>("stepMs");
    QTest::newRow("0.5x") << qint64(700) << qint64(500);
    QTest::newRow("1x") << qint64(700) << qint64(1000);
    QTest::newRow("2x, landing 1.5 s past the time") << qint64(1500) << qint64(2000);
    QTest::newRow("3x, landing on the time") << qint64(0) << qint64(3000);
    QTest::newRow("0.25x") << qint64(700) << qint64(250);
}

void ScriptManagerTest::seekOnceAtAnySpeed()
{
    QFETCH(qint64, firstMs);
    QFETCH(qint64, stepMs);
    m_m->bindSongScript(tasksOf(R"({"list":[{"type":30,"conditionlist":[{"type":103,"data":{"seek":60000}}],"worklist":[{"type":100}]}]})"));
    for (qint64 pos = firstMs; pos < 70000; pos += stepMs)
        m_m->notifyPosition(pos);
    QCOMPARE(m_calls, QStringList{"play"});
    // a new song (or the same one again) starts over
    m_m->disposeSongScript();
    m_m->bindSongScript(tasksOf(R"({"list":[{"type":30,"conditionlist":[{"type":103,"data":{"seek":0}}],"worklist":[{"type":101}]}]})"));
    m_m->notifyPosition(0);
    m_m->notifyPosition(stepMs);
    QCOMPARE(m_calls, (QStringList{"play", "pause"}));
}

void ScriptManagerTest::outsideValuesAreHeld()
{
    // a list from the service carries whatever its maker typed: times far outside a song
    // are held to 0 .. 24 h (no overflow, the sanitizer build would stop), texts are cut
    // before they are shown or sent to the desktop lyric
    QStringList overlay;
    m_m->ports.overlayLyric = [&overlay](QString t) { overlay << t; };
    ScriptedPopup popup;
    m_m->bindSongScript(tasksOf(R"({"list":[
        {"type":30,"conditionlist":[{"type":103,"data":{"seek":-9223372036854775807}}],"worklist":[{"type":100}]},
        {"type":30,"conditionlist":[{"type":103,"data":{"seek":9223372036854775807}}],"worklist":[{"type":101}]}]})"));
    m_m->notifyPosition(9223372036854775807LL);
    QCOMPARE(m_calls, (QStringList{"play", "pause"}));
    m_m->runWork({ScriptWorkType_e::Seek, Json{{"seek", std::numeric_limits<qint64>::max()}}});
    m_m->runWork({ScriptWorkType_e::Seek, Json{{"seek", std::numeric_limits<qint64>::min()}}});
    m_clock->advance(100);
    QCOMPARE(m_calls.mid(2), (QStringList{"seek 86400000", "seek 0"}));
    const QString huge(2 * 1024 * 1024, u'词');
    m_m->runWork({ScriptWorkType_e::SendOverlayLyric, Json{{"sendOverlayLyric", huge}}});
    m_m->runWork({ScriptWorkType_e::SendAppNotify, Json{{"sendAppNotify", huge}}});
    QCOMPARE(overlay.size(), 1);
    QCOMPARE(overlay.first(), huge.left(ScriptData::maxTextChars));
    QCOMPARE(popup.shown().last(), QStringLiteral("snack:") + huge.left(ScriptData::maxTextChars));
    // and the texts that name them
    QCOMPARE(ScriptTexts::conditionName(ScriptConditionType_e::Seek, ScriptType_e::Song,
                 Json{{"seek", std::numeric_limits<qint64>::max()}}),
             QStringLiteral("播放到24:00:00"));
    QCOMPARE(ScriptTexts::workName(ScriptWorkType_e::Seek, Json{{"seek", std::numeric_limits<qint64>::min()}}),
             QStringLiteral("跳转到00:00播放"));
}

void ScriptManagerTest::savedTasksTakeTheOldOnesPlace()
{
    // an edit saved while the song plays: its new tasks run from then on, and no Init or
    // Dispose fires for the swap
    m_m->bindSongScript(tasksOf(R"({"list":[{"type":30,"conditionlist":[{"type":101}],"worklist":[{"type":100}]},
        {"type":30,"conditionlist":[{"type":110}],"worklist":[{"type":110}]}]})"));
    m_m->notifyAudioState(WvnAudioState_e::Play);
    QCOMPARE(m_calls, QStringList{"play"});
    m_m->rebindSongScript(tasksOf(R"({"list":[{"type":30,"conditionlist":[{"type":101}],"worklist":[{"type":101}]},
        {"type":30,"conditionlist":[{"type":111}],"worklist":[{"type":120}]}]})"));
    m_m->rebindPlaylistScript(tasksOf(R"({"list":[{"type":20,"conditionlist":[{"type":101}],"worklist":[{"type":121}]}]})"));
    QCOMPARE(m_calls, QStringList{"play"});
    m_m->notifyAudioState(WvnAudioState_e::Play);
    QCOMPARE(m_calls, (QStringList{"play", "pause", "night"}));
    QCOMPARE(m_m->listenerCounts(), (QList<qsizetype>{2, 0, 1, 0}));
}

void ScriptManagerTest::stoppedRuntimeRunsNothing()
{
    // the plug-in removed: nothing bound fires, a countdown under way ends nothing
    ScriptedPopup popup;
    m_m->bindSongScript(tasksOf(R"({"list":[{"type":30,"conditionlist":[{"type":101}],"worklist":[{"type":100}]},
        {"type":30,"conditionlist":[{"type":110}],"worklist":[{"type":101}]}]})"));
    m_m->runWork({ScriptWorkType_e::ExitApp, Json::object()});
    m_m->runWork({ScriptWorkType_e::SetVolume, Json{{"setVolume", 40}}});
    m_m->stop();
    QVERIFY(!m_m->isStarted() && !m_m->songBound());
    QCOMPARE(m_m->listenerCounts(), (QList<qsizetype>{-1, -1, -1, -1}));
    m_m->notifyAudioState(WvnAudioState_e::Play);
    m_m->disposeSongScript();
    m_clock->advance(20000);
    QVERIFY(m_calls.isEmpty());
    // installed again: the next binding runs
    m_m->initDo();
    m_m->bindSongScript(tasksOf(R"({"list":[{"type":30,"conditionlist":[{"type":101}],"worklist":[{"type":100}]}]})"));
    m_m->notifyAudioState(WvnAudioState_e::Play);
    QCOMPARE(m_calls, QStringList{"play"});
}

void ScriptManagerTest::initAndDisposeByKind()
{
    const ScriptEntity_c song = tasksOf(R"({"list":[{"type":30,"conditionlist":[{"type":111}],"worklist":[{"type":100}]},
        {"type":30,"conditionlist":[{"type":110}],"worklist":[{"type":101}]}]})");
    const ScriptEntity_c list = tasksOf(R"({"list":[{"type":20,"conditionlist":[{"type":110}],"worklist":[{"type":110}]},
        {"type":10,"conditionlist":[{"type":111}],"worklist":[{"type":121}]}]})");
    m_m->bindPlaylistScript(list); // an App task never reacts
    m_m->bindSongScript(song);
    QCOMPARE(m_calls, QStringList{"play"});
    m_m->disposeSongScript();
    m_m->bindSongScript(song); // the same song again: Dispose, then Init
    QCOMPARE(m_calls, (QStringList{"play", "pause", "play"}));
    m_m->disposeSongScript();
    m_m->disposePlaylistScript(); // only another list's song disposes the list's tasks
    QCOMPARE(m_calls, (QStringList{"play", "pause", "play", "pause", "next"}));
}

void ScriptManagerTest::timedWorksAndTheirValues()
{
    m_m->runWork({ScriptWorkType_e::Seek, Json{{"seek", -5}}});
    m_m->runWork({ScriptWorkType_e::SetVolume, Json{{"setVolume", 130.0}}}); // a whole real counts
    m_m->runWork({ScriptWorkType_e::SetVolume, Json{{"setVolume", 50.5}}});  // a fraction does not
    m_m->runWork({ScriptWorkType_e::SetSpeed, Json{{"setSpeed", 2}}});       // any number is a speed
    m_m->runWork({ScriptWorkType_e::PlayLoopModel, Json{{"playLoopModel", 4}}});
    m_m->runWork({ScriptWorkType_e::PlayLoopModel, Json{{"playLoopModel", 2}}});
    QCOMPARE(m_calls, QStringList{"mode 2"});
    m_clock->advance(100);
    QCOMPARE(m_calls, (QStringList{"mode 2", "seek 0"}));
    m_clock->advance(150);
    QCOMPARE(m_calls, (QStringList{"mode 2", "seek 0", "volume 1.3", "speed 2"}));
}

void ScriptManagerTest::delayedWorksFollowTheSong()
{
    // the playing song's pending seek is dropped once another song is bound; the works a
    // Dispose trigger and the new list's Init start between the two songs act on the next one
    const ScriptEntity_c first = tasksOf(R"({"list":[
        {"type":30,"conditionlist":[{"type":100}],"worklist":[{"type":102,"data":{"seek":5000}}]},
        {"type":30,"conditionlist":[{"type":110}],"worklist":[{"type":141,"data":{"setVolume":40}}]}]})");
    const ScriptEntity_c list = tasksOf(R"({"list":[{"type":20,"conditionlist":[{"type":111}],"worklist":[{"type":142,"data":{"setSpeed":1.5}}]}]})");
    m_m->bindSongScript(first);
    m_m->notifyAudioState(WvnAudioState_e::Play);
    m_clock->advance(50);
    m_m->disposeSongScript();
    m_m->disposePlaylistScript();
    m_m->bindPlaylistScript(list);
    m_m->bindSongScript(ScriptEntity_c());
    m_clock->advance(1000);
    QCOMPARE(m_calls, (QStringList{"volume 0.4", "speed 1.5"}));

    // a list changed under the same song (the queue edited) keeps that song's works
    m_m->runWork({ScriptWorkType_e::Seek, Json{{"seek", 1000}}});
    m_m->disposePlaylistScript();
    m_m->bindPlaylistScript(ScriptEntity_c());
    m_clock->advance(100);
    QCOMPARE(m_calls.last(), QStringLiteral("seek 1000"));
}

void ScriptManagerTest::exitCountdownCancelled()
{
    ScriptedPopup popup;
    popup.pressSnackButtonOf(QStringLiteral("取消"));
    m_m->runWork({ScriptWorkType_e::ExitApp, Json::object()});
    m_clock->advance(20000);
    QVERIFY(!m_calls.contains("close"));
    QVERIFY(popup.shown().contains(QStringLiteral("snack:『自动任务』退出塔文")));
}

void ScriptManagerTest::hideCountdownRunsOut()
{
    m_m->runWork({ScriptWorkType_e::HideApp, Json::object()});
    m_clock->advance(20000);
    QCOMPARE(m_calls, QStringList{"hide"});
}

void ScriptManagerTest::foreignListWaitsUntilAllowed()
{
    const ScriptEntity_c list = tasksOf(R"({"list":[{"type":20,"conditionlist":[{"type":100}],"worklist":[{"type":141,"data":{"setVolume":130}}]}]})");
    const ScriptEntity_c song = tasksOf(R"({"list":[{"type":30,"conditionlist":[{"type":100}],"worklist":[{"type":150}]}]})");
    m_owner = ScriptListOwner_c{1000042, false};
    m_m->bindPlaylistScript(list);
    m_m->bindSongScript(song);
    m_m->notifyAudioState(WvnAudioState_e::Play);
    m_clock->advance(1000);
    QVERIFY(m_calls.isEmpty());
    QVERIFY(!m_m->playlistBound() && !m_m->songBound());
    // allowed: the list's own tasks (those its sheet shows) run, its songs' never do
    m_m->setAllowed(1000042, true);
    m_m->disposePlaylistScript();
    m_m->bindPlaylistScript(list);
    m_m->disposeSongScript();
    m_m->bindSongScript(song);
    QVERIFY(m_m->playlistBound() && !m_m->songBound());
    ScriptedPopup popup;
    m_m->notifyAudioState(WvnAudioState_e::Play);
    m_clock->advance(250);
    QCOMPARE(m_calls, QStringList{"volume 1.3"});
    QVERIFY(popup.shown().isEmpty());
}

void ScriptManagerTest::whoseListItIs_data()
{
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<qint64>("uid");    // the list's maker
    QTest::addColumn<qint64>("signedIn"); // -1: nobody
    QTest::addColumn<bool>("own");
    QTest::newRow("a local list, signed out") << qint64(205) << qint64(0) << qint64(-1) << true;
    QTest::newRow("the user's service list") << qint64(1000042) << qint64(7) << qint64(7) << true;
    QTest::newRow("someone else's service list") << qint64(1000042) << qint64(8) << qint64(7) << false;
    QTest::newRow("a service list, signed out") << qint64(1000042) << qint64(7) << qint64(-1) << false;
}

void ScriptManagerTest::whoseListItIs()
{
    QFETCH(qint64, pid);
    QFETCH(qint64, uid);
    QFETCH(qint64, signedIn);
    PlaylistEntity_c list;
    list.pid = pid;
    list.uid = uid;
    const ScriptListOwner_c owner = ScriptListOwner_c::of(list, signedIn < 0 ? std::nullopt : std::optional(signedIn));
    QCOMPARE(owner.pid, pid);
    QTEST(owner.ownOrLocal, "own");
}

void ScriptManagerTest::notStartedRunsNothing()
{
    WvnScriptManager idle;
    QStringList calls;
    idle.ports.play = [&calls] { calls << "play"; };
    idle.bindSongScript(tasksOf(R"({"list":[{"type":30,"conditionlist":[{"type":111}],"worklist":[{"type":100}]}]})"));
    idle.notifyAudioState(WvnAudioState_e::Play);
    QVERIFY(calls.isEmpty());
    QCOMPARE(idle.listenerCounts(), (QList<qsizetype>{-1, -1, -1, -1}));
}

void ScriptManagerTest::texts()
{
    ScriptItem_c item = ScriptItem_c::fromJson(Json::parse(R"({"type":30,"conditionlist":[{"type":102},{"type":103,"data":{"seek":90000}},{"type":103,"data":{"seek":120000}}],
        "worklist":[{"type":142,"data":{"setSpeed":1.25}},{"type":141,"data":{"setVolume":130}},{"type":140,"data":{"playLoopModel":9}}]})"));
    QCOMPARE(ScriptTexts::conditionListName(item), QStringLiteral("暂停, 播放到01:30, 播放到02:00"));
    QCOMPARE(ScriptTexts::workListName(item), QStringLiteral("调整播放速度 1.25, 调整音量 130%, 切换 播放模式"));
    QVERIFY(!ScriptTexts::enableConditions(ScriptType_e::Playlist).contains(ScriptConditionType_e::Seek));
    QVERIFY(ScriptTexts::enableWorks(ScriptType_e::Playlist).contains(ScriptWorkType_e::PlayLoopModel));
    QVERIFY(!ScriptTexts::enableWorks(ScriptType_e::Song).contains(ScriptWorkType_e::PlayLoopModel));
    QVERIFY(ScriptTexts::enableWorks(ScriptType_e::App).isEmpty());
    // copies are deep: a changed copy leaves the source as it was
    QList<ScriptItem_c> copy = ScriptItem_c::copyList({item});
    copy[0].conditionlist[1].data["seek"] = 1;
    QVERIFY(item.conditionlist[1].data["seek"] == Json(90000));
}

WVN_TEST_MAIN(ScriptManagerTest)
#include "script_manager_test.moc"
