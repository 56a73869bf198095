// test-label: player
// test-timeout: 120
#include "manager/audio_player.h"
#include "manager/mpv_engine.h"
#include "quillon/util/log_record.h"
#include "quillon/util/logger.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <clocale>

#include <mpv/client.h>

namespace {

// A player with every port filled by a test double.
struct Rig {
    WvnAudioPlayer_c player;
    FakeAudioStorePort store;
    FakePlaylistPort playlist;
    FakeLyricPort lyric;
    FakePluginPort plugin;
    FakeTaskbarPort taskbar;
    Rig()
    {
        player.ports() = {&store, &playlist, &lyric, &plugin, &taskbar};
    }
    ~Rig() { wait(player.dispose()); }
    MpvEngine *engine() { return player.mkPlayer(); }
    QString prop(const char *name) { return engine()->propertyString(QString::fromLatin1(name)).value_or(QString()); }
    void open(const QString &path) { QVERIFY(wait(player.openMedia(path))); }
    // Opens a file and waits until it is in, paused.
    void load(const QString &path)
    {
        open(path);
        QTRY_VERIFY_WITH_TIMEOUT(!engine()->isBuffering(), 5000);
        QVERIFY(wait(player.isReadyPlay()));
    }
    // Opens a file and starts it without a fade; returns when it plays.
    void play(const QString &path)
    {
        open(path);
        player.doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(player.state(), WvnAudioState_e::Play, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(player.current() > 0, 5000);
    }
};

// Runs a step whose sleeps are on the test clock: the engine gets a moment to
// answer, then the clock moves 10 ms, until the step is done.
template<class T> void driveOn(ManualClock &clock, QCoro::Task<T> &task, qint64 forMs = 5000)
{
    for (qint64 t = 0; t < forMs && !task.isReady(); t += 10) {
        QTest::qWait(2);
        clock.advance(10);
    }
}

void setTimed(bool timed)
{
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", timed ? "no" : "yes"}});
}

} // namespace

class AudioPlayerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void freshPlayer();
    void requestsBeforeTheStart();
    void openWithoutEngineThenPlay();
    void engineStartsUnderForeignNumericLocale();
    void songPlaysToCompleted();
    void fadeInAndOut();
    void newerFadeCancelsOlder();
    void pauseResumeStopSeek();
    void pauseDuringStartPollCancelsStart();
    void seekWhileTheFileOpens();
    void clamps_data();
    void clamps();
    void stateFromReports();
    void bitrateClasses_data();
    void bitrateClasses();
    void bufferedFraction_data();
    void bufferedFraction();
    void durationSteps();
    void positionRowThrottled();
    void nearEndSkip();
    void filterMap();
    void unplayableFileIsAnError();
    void refusedFilterLeavesEngineAsItWas();
    void playerGoneMidFade();
    void requestHeadersReachTheServer();
    void unrelatedErrorKeepsTheFilterChain();
    void engineQuitLeavesThePlayerInert();

private:
    QTemporaryDir m_dir;
    QString m_song3;
    QString m_song10;
    void waveformFollowsThePlugin();
};

void AudioPlayerTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
    m_song3 = makeSineWav(m_dir.path(), "three.wav", 3);
    m_song10 = makeSineWav(m_dir.path(), "ten.wav", 10);
}

void AudioPlayerTest::init()
{
    setTimed(true);
    QVERIFY(wait(WvnDataBase::clearDataBase()));
}

void AudioPlayerTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void AudioPlayerTest::freshPlayer()
{
    LogCapture log;
    Rig r;
    // the engine starts (and its library loads) when first needed, not with the player
    QVERIFY(!r.engine()->isStarted());
    QVERIFY(r.engine()->isValid());
    QCOMPARE(r.player.state(), WvnAudioState_e::Pause);
    QCOMPARE(r.player.srcType(), MyAVSrcType_e::None);
    QCOMPARE(r.player.volume(), 1.0);
    QCOMPARE(r.player.speed(), 1.0);
    QCOMPARE(r.player.pitch(), 1.0);
    QCOMPARE(r.player.cacheLength(), 1.0);
    QCOMPARE(r.player.isLoading(), false);
    QCOMPARE(r.player.current(), 0);
    // the engine keeps its own defaults: nothing was sent for volume or rate
    QCOMPARE(r.prop("volume"), QStringLiteral("100.000000"));
    QCOMPARE(r.prop("speed"), QStringLiteral("1.000000"));
    QCOMPARE(r.prop("keep-open"), QStringLiteral("yes"));
    QCOMPARE(r.prop("pause"), QStringLiteral("yes"));
    QCOMPARE(r.prop("demuxer-max-bytes"), QStringLiteral("33554432"));
    QCOMPARE(r.prop("title"), QStringLiteral("塔文"));
    QCOMPARE(r.prop("loop-file"), QStringLiteral("no"));
    QCOMPARE(r.prop("ytdl"), QStringLiteral("no")); // no youtube-dl hook delaying every failing URL
    QCOMPARE(r.prop("sub-auto"), QStringLiteral("no"));
    QVERIFY(r.engine()->isStarted());
    // every option set at start exists in this engine
    QCOMPARE(log.count(MyLogLevel::WARNING, QStringLiteral("MpvEngine.start")), 0);
    QCOMPARE(r.taskbar.stateUpdates, 0);
}

// A song opened without the engine (the restored queue) starts it when played, and plays.
void AudioPlayerTest::openWithoutEngineThenPlay()
{
    Rig r;
    r.player.setOpenWithoutEngine(true);
    QVERIFY(wait(r.player.openMedia(m_song3)));
    QVERIFY(!r.engine()->isStarted());
    QCOMPARE(r.player.isLoading(), false);
    QVERIFY(wait(r.player.isReadyPlay()));
    r.player.doPlay();
    QTRY_COMPARE_WITH_TIMEOUT(r.player.state(), WvnAudioState_e::Play, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(r.player.current() > 0, 5000);
    QCOMPARE(r.prop("path"), m_song3);
    // another song chosen before the play replaces the kept one
    Rig other;
    other.player.setOpenWithoutEngine(true);
    QVERIFY(wait(other.player.openMedia(m_song3)));
    other.player.setOpenWithoutEngine(false);
    other.open(m_song10);
    QTRY_COMPARE_WITH_TIMEOUT(other.prop("path"), m_song10, 5000);
}

// What is set before the engine starts is set as it starts, in order; a command starts it.
void AudioPlayerTest::requestsBeforeTheStart()
{
    {
        MpvEngine e;
        QCOMPARE(wait(e.setVolume(50)), 0);
        QCOMPARE(wait(e.setRate(1.5)), 0);
        QCOMPARE(wait(e.setPitch(1.25)), 0);
        QCOMPARE(wait(e.setProperty(QStringLiteral("volume"), QStringLiteral("60"))), 0);
        QVERIFY(!e.isStarted());
        QCOMPARE(e.propertyString(QStringLiteral("volume")), std::optional<QString>(QStringLiteral("60.000000")));
        QVERIFY(e.isStarted());
        QCOMPARE(e.propertyString(QStringLiteral("speed")), std::optional<QString>(QStringLiteral("1.500000")));
        // the engine's own form quotes the value with its length ("pitch-scale=%10%1.25000000")
        const QString af = e.propertyString(QStringLiteral("af")).value_or(QString());
        QVERIFY2(af.contains(QStringLiteral("rubberband")) && af.contains(QStringLiteral("1.25")), qPrintable(af));
    }
    {
        MpvEngine e;
        QCOMPARE(wait(e.command({QStringLiteral("stop")})), 0);
        QVERIFY(e.isStarted());
    }
    {
        // disposed before its start: it never starts
        MpvEngine e;
        wait(e.dispose());
        QVERIFY(!e.isValid());
        QCOMPARE(wait(e.setVolume(50)), MPV_ERROR_UNINITIALIZED);
        QCOMPARE(e.commandString(QStringLiteral("stop")), MPV_ERROR_UNINITIALIZED);
        QVERIFY(!e.handle());
    }
}

// mpv refuses to start when the numeric locale is not "C"; the engine sets it itself.
void AudioPlayerTest::engineStartsUnderForeignNumericLocale()
{
    QTemporaryDir locales;
    QProcess def;
    def.start("localedef", {"-i", "de_DE", "-f", "UTF-8", locales.filePath("de_DE.UTF-8")});
    if (!def.waitForFinished(60000) || def.exitCode() > 1)
        QSKIP("cannot generate the de_DE locale here");
    const QByteArray oldLocPath = qgetenv("LOCPATH");
    qputenv("LOCPATH", locales.path().toUtf8());
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        qputenv("LOCPATH", oldLocPath);
        QSKIP("the generated locale does not load");
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    QCOMPARE(QString::fromLatin1(text), QStringLiteral("1,5"));
    {
        Rig r;
        QVERIFY(!r.prop("volume").isEmpty()); // a read starts the engine
        QVERIFY(r.engine()->isValid());
        QCOMPARE(QString::fromLatin1(std::setlocale(LC_NUMERIC, nullptr)), QStringLiteral("C"));
    }
    std::setlocale(LC_NUMERIC, "C");
    qputenv("LOCPATH", oldLocPath);
}

void AudioPlayerTest::songPlaysToCompleted()
{
    Rig r;
    int completions = 0;
    r.store.onComplete = [&] { ++completions; };
    QList<WvnAudioState_e> states;
    connect(&r.player, &WvnAudioPlayer_c::stateChanged, this, [&] { states << r.player.state(); });
    QList<qint64> positions;
    connect(&r.player, &WvnAudioPlayer_c::currentChanged, this, [&] { positions << r.player.current(); });
    QSignalSpy durations(&r.player, &WvnAudioPlayer_c::durationChanged);

    r.open(m_song3);
    r.player.doPlay();
    QCOMPARE(r.player.isLoading(), true);
    QTRY_COMPARE_WITH_TIMEOUT(r.player.state(), WvnAudioState_e::Completed, 10000);

    QCOMPARE(states, (QList<WvnAudioState_e>{WvnAudioState_e::Play, WvnAudioState_e::Completed}));
    QCOMPARE(completions, 1);
    QCOMPARE(r.player.duration(), 3000);
    QCOMPARE(durations.count(), 1);
    QCOMPARE(r.player.isLoading(), false);
    QVERIFY2(positions.size() > 10, qPrintable(QString::number(positions.size())));
    QVERIFY(std::is_sorted(positions.begin(), positions.end()));
    QVERIFY(positions.last() >= 2500); // the output's last buffer ends without a report
    // a song of at least a second asks for the saved position and updates the taskbar's item
    QCOMPARE(r.store.initCurrentCalls, 1);
    QCOMPARE(r.taskbar.durations, QList<qint64>{3000});
    QVERIFY(r.taskbar.stateUpdates >= 1);
    // 16-bit stereo at 44.1 kHz is 1411200 bits a second, 1378 by 1024
    QCOMPARE(PlayerTestAccess::playingQuality(r.player), MyAudioQuality_e::SQ);
    QVERIFY(r.store.audioInfoUpdates > 0);

    // the position ticks (their timing is positionRowThrottled's, on the test clock): the
    // last one comes after the end, and the store is given it to keep
    QTRY_VERIFY_WITH_TIMEOUT(!PlayerTestAccess::throttlingPosition(r.player), 5000);
    const QList<qint64> ticks = r.plugin.positions;
    QVERIFY(!ticks.isEmpty());
    QVERIFY(std::is_sorted(ticks.begin(), ticks.end()));
    QCOMPARE(ticks.last(), positions.last());
    QCOMPARE(r.store.keptPositions, ticks);
}

void AudioPlayerTest::fadeInAndOut()
{
    ManualClock clock;
    Rig r;
    r.load(m_song10);
    QList<QPair<qint64, double>> volumes;
    connect(&r.player, &WvnAudioPlayer_c::volumeChanged, this,
            [&] { volumes.append({clock.monotonicMs(), r.player.volume()}); });

    auto fadeIn = r.player.resume(true);
    driveOn(clock, fadeIn);
    QVERIFY(fadeIn.isReady());
    // set to 0, then five steps of 0.2 at least 100 ms apart, ending at the user's volume
    QCOMPARE(r.player.state(), WvnAudioState_e::Play);
    QCOMPARE(r.player.volume(), 1.0);
    QCOMPARE(volumes.size(), 6);
    QCOMPARE(volumes.first().second, 0.0);
    QCOMPARE(volumes.last().second, 1.0);
    for (qsizetype i = 1; i < volumes.size(); ++i) {
        QVERIFY(qAbs(volumes[i].second - volumes[i - 1].second - 0.2) < 1e-9);
        QVERIFY2(volumes[i].first - volumes[i - 1].first >= 100, "the steps are 100 ms apart");
    }
    QCOMPARE(r.prop("volume"), QStringLiteral("100.000000"));

    // fade out: the engine pauses only after the last step, then the volume returns
    QList<QPair<double, QString>> steps2;
    disconnect(&r.player, &WvnAudioPlayer_c::volumeChanged, this, nullptr);
    connect(&r.player, &WvnAudioPlayer_c::volumeChanged, this,
            [&] { steps2.append({r.player.volume(), r.prop("pause")}); });
    auto fadeOut = r.player.pause(true);
    driveOn(clock, fadeOut);
    QVERIFY(fadeOut.isReady());
    QCOMPARE(r.player.state(), WvnAudioState_e::Pause);
    QCOMPARE(r.prop("pause"), QStringLiteral("yes"));
    QVERIFY(steps2.size() >= 3 && steps2.size() <= 6);
    for (qsizetype i = 0; i + 1 < steps2.size(); ++i) {
        QCOMPARE(steps2[i].second, QStringLiteral("no"));
        if (i > 0)
            QVERIFY(steps2[i].first < steps2[i - 1].first);
    }
    QVERIFY(steps2[steps2.size() - 2].first < 0.01);
    QCOMPARE(steps2.last(), (QPair<double, QString>{1.0, "yes"}));
    QCOMPARE(r.player.volumeUserLast(), 1.0);
    QCOMPARE(r.plugin.waveValues, QList<double>{0});
}

void AudioPlayerTest::newerFadeCancelsOlder()
{
    ManualClock clock;
    Rig r;
    r.store.fade = MyVolumeFadeType_e::OnlyPlayPause;
    r.play(m_song10);
    // a pause fading out, then a play while it still fades: the song plays on at full volume
    auto fadingOut = r.player.pause();
    driveOn(clock, fadingOut, 150);
    QVERIFY(!fadingOut.isReady());
    auto fadingIn = r.player.resume();
    driveOn(clock, fadingIn);
    driveOn(clock, fadingOut);
    QVERIFY(fadingIn.isReady() && fadingOut.isReady());
    clock.advance(1000); // nothing of the older fade is left to wake
    QTRY_COMPARE(r.prop("pause"), QStringLiteral("no"));
    QCOMPARE(r.player.state(), WvnAudioState_e::Play);
    QCOMPARE(r.player.volume(), 1.0);

    // a fade-in cut short by a pause without a fade: paused, and the volume is the user's again
    auto cutShort = r.player.resume(true);
    driveOn(clock, cutShort, 150);
    QVERIFY(!cutShort.isReady());
    wait(r.player.pause(false));
    driveOn(clock, cutShort);
    QVERIFY(cutShort.isReady());
    clock.advance(1000);
    QCOMPARE(r.player.state(), WvnAudioState_e::Pause);
    QCOMPARE(r.prop("pause"), QStringLiteral("yes"));
    QCOMPARE(r.player.volume(), 1.0);
}

void AudioPlayerTest::pauseResumeStopSeek()
{
    Rig r;
    int pauses = 0;
    int playings = 0;
    r.store.onPause = [&] { ++pauses; };
    r.store.onPlaying = [&] { ++playings; };
    r.play(m_song10);
    QCOMPARE(playings, 1);
    QTRY_VERIFY(r.player.current() > 500);

    wait(r.player.pause(false));
    QCOMPARE(r.player.state(), WvnAudioState_e::Pause);
    QCOMPARE(pauses, 1);
    QCOMPARE(r.prop("pause"), QStringLiteral("yes"));
    QTest::qWait(300);
    const qint64 at = r.player.current();
    QVERIFY(at > 0);
    QTest::qWait(300);
    QCOMPARE(r.player.current(), at);

    wait(r.player.playOrPause(false));
    QCOMPARE(r.player.state(), WvnAudioState_e::Play);
    QCOMPARE(playings, 2);
    QCOMPARE(r.prop("pause"), QStringLiteral("no"));

    // seeks: 5 s are kept before the end with checkEnd, a negative target is the start
    wait(r.player.setCurrent(9000, true));
    QTRY_VERIFY(qAbs(r.player.current() - 5000) < 300);
    wait(r.player.setCurrent(7000));
    QTRY_VERIFY(qAbs(r.player.current() - 7000) < 300);
    wait(r.player.shiftCurrent(-3000));
    QTRY_VERIFY(qAbs(r.player.current() - 4000) < 300);
    wait(r.player.setCurrentPercent(0.2));
    QTRY_VERIFY(qAbs(r.player.current() - 2000) < 300);
    wait(r.player.setCurrent(-5));
    QTRY_VERIFY(r.player.current() < 300);

    wait(r.player.stop(false));
    QCOMPARE(r.player.state(), WvnAudioState_e::Stop);
    QCOMPARE(r.player.current(), 0);
    QCOMPARE(r.prop("pause"), QStringLiteral("yes"));
    QTest::qWait(100);
    QCOMPARE(r.player.state(), WvnAudioState_e::Stop); // the engine's not-playing report at 0 agrees
    QCOMPARE(pauses, 1); // a stop reports no pause

    // on a 3 s song every target with checkEnd is the start
    r.play(m_song3);
    wait(r.player.pause(false));
    wait(r.player.setCurrent(2500, true));
    QTRY_VERIFY(r.player.current() < 100);
}

void AudioPlayerTest::pauseDuringStartPollCancelsStart()
{
    ManualClock clock;
    Rig r;
    // asked to play while the file is still on its way: the poll waits for it
    auto opening = r.player.openMedia(m_song10);
    r.player.doPlay();
    QVERIFY(r.player.isLoading());
    QVERIFY(PlayerTestAccess::pollingToPlay(r.player));
    wait(r.player.pause(false));
    QVERIFY(wait(opening));
    QTRY_VERIFY_WITH_TIMEOUT(!r.engine()->isBuffering(), 5000); // the file is in, paused
    clock.advance(500); // the poll's ticks would have come by now
    QCoreApplication::processEvents();
    QCOMPARE(r.player.state(), WvnAudioState_e::Pause);
    QCOMPARE(r.player.isLoading(), false);
    QVERIFY(!PlayerTestAccess::pollingToPlay(r.player));
    QCOMPARE(r.prop("pause"), QStringLiteral("yes"));
}

void AudioPlayerTest::seekWhileTheFileOpens()
{
    Rig r;
    // asked before the engine has the file: it lands once the file is in
    auto opening = r.player.openMedia(m_song10);
    wait(r.player.setCurrent(6000));
    QVERIFY(wait(opening));
    QTRY_VERIFY_WITH_TIMEOUT(!r.engine()->isBuffering(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(r.player.current() - 6000) < 300, 5000);

    // a seek for a file still on its way is not one for the file opened after it
    auto first = r.player.openMedia(m_song10);
    wait(r.player.setCurrent(2000));
    auto next = r.player.openMedia(m_song3);
    wait(first);
    QVERIFY(wait(next));
    QTRY_VERIFY_WITH_TIMEOUT(!r.engine()->isBuffering(), 5000);
    QElapsedTimer sincePlay;
    sincePlay.start();
    r.player.doPlay();
    QTRY_COMPARE_WITH_TIMEOUT(r.player.state(), WvnAudioState_e::Play, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(r.player.current() > 0, 5000);
    // from the start: no further than the time played, however slow the machine
    QVERIFY2(r.player.current() <= sincePlay.elapsed() + 300,
             qPrintable(QString::number(r.player.current())));

    // a song kept for the engine's start (the restored queue): the seek starts the engine and lands
    Rig kept;
    kept.player.setOpenWithoutEngine(true);
    QVERIFY(wait(kept.player.openMedia(m_song10)));
    QVERIFY(!kept.engine()->isStarted());
    wait(kept.player.setCurrent(6000));
    QTRY_VERIFY_WITH_TIMEOUT(!kept.engine()->isBuffering(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(kept.player.current() - 6000) < 300, 5000);
}

void AudioPlayerTest::clamps_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("engineValue");
    QTest::newRow("volume 1.2 without gain") << "volume" << 1.2 << 1.0 << "volume" << "100.000000";
    QTest::newRow("volume 1.2 with gain") << "gain" << 1.2 << 1.2 << "volume" << "120.000000";
    QTest::newRow("volume 2 with gain") << "gain" << 2.0 << 1.3 << "volume" << "130.000000";
    QTest::newRow("volume -1") << "volume" << -1.0 << 0.0 << "volume" << "0.000000";
    QTest::newRow("volume 0.55") << "volume" << 0.55 << 0.55 << "volume" << "55.000000";
    QTest::newRow("speed 5") << "speed" << 5.0 << 3.0 << "speed" << "3.000000";
    QTest::newRow("speed 0.1") << "speed" << 0.1 << 0.25 << "speed" << "0.250000";
    QTest::newRow("speed 1.5") << "speed" << 1.5 << 1.5 << "speed" << "1.500000";
    QTest::newRow("pitch 0.1") << "pitch" << 0.1 << 0.5 << "af" << "@wvnpitch:rubberband=pitch-scale=%10%0.50000000";
    QTest::newRow("pitch 2") << "pitch" << 2.0 << 1.5 << "af" << "@wvnpitch:rubberband=pitch-scale=%10%1.50000000";
    QTest::newRow("pitch 1") << "pitch" << 1.0 << 1.0 << "af" << "";
}

void AudioPlayerTest::clamps()
{
    QFETCH(QString, op);
    QFETCH(double, input);
    QFETCH(double, expected);
    QFETCH(QString, engine);
    QFETCH(QString, engineValue);
    Rig r;
    double got = -1;
    if (op == "volume" || op == "gain") {
        wait(r.player.setVolume(input, true, op == "gain"));
        got = r.player.volume();
        QCOMPARE(r.player.volumeUserLast(), expected);
    } else if (op == "speed") {
        wait(r.player.setSpeed(input));
        got = r.player.speed();
    } else {
        wait(r.player.setPitch(input));
        got = r.player.pitch();
    }
    QCOMPARE(got, expected);
    QCOMPARE(r.prop(engine.toLatin1().constData()), engineValue);
    // the rows are the store's: the player writes none
    settleDatabase();
    QVERIFY(wait(WvnDataBase::singletion().findAll())->isEmpty());
}

void AudioPlayerTest::stateFromReports()
{
    Rig r;
    MpvEngine *e = r.engine();
    emit e->playingReport(true);
    QCOMPARE(r.player.state(), WvnAudioState_e::Play);
    emit e->positionReport(0);
    emit e->playingReport(false);
    QCOMPARE(r.player.state(), WvnAudioState_e::Stop);
    emit e->positionReport(1);
    emit e->playingReport(false);
    QCOMPARE(r.player.state(), WvnAudioState_e::Pause);
    int completions = 0;
    r.store.onComplete = [&] { ++completions; };
    emit e->completedReport(true);
    emit e->playingReport(false);
    QCOMPARE(r.player.state(), WvnAudioState_e::Completed);
    emit e->completedReport(false);
    QCOMPARE(r.player.state(), WvnAudioState_e::Completed);
    QCOMPARE(completions, 1);
    // no completion while an error of the song is being handled
    PlayerTestAccess::errorSid(r.player) = 7;
    emit e->completedReport(true);
    QCOMPARE(completions, 1);
    PlayerTestAccess::errorSid(r.player).reset();
    emit e->playingReport(true);
    QCOMPARE(r.player.state(), WvnAudioState_e::Play);
    emit e->videoHeightReport(720);
    QCOMPARE(r.player.srcType(), MyAVSrcType_e::Video);
    emit e->videoHeightReport(QVariant());
    QCOMPARE(r.player.srcType(), MyAVSrcType_e::OnlyAudio);
    // no view attached, so no picture size: the video track alone says video, a cover does not
    const auto track = [](const char *type, bool albumart) {
        return QVariant(QVariantMap{{"type", type}, {"albumart", albumart}});
    };
    emit e->tracksReport({track("audio", false), track("video", true)});
    QCOMPARE(r.player.srcType(), MyAVSrcType_e::OnlyAudio);
    emit e->tracksReport({track("audio", false), track("video", false)});
    QCOMPARE(r.player.srcType(), MyAVSrcType_e::Video);
    emit e->videoHeightReport(720);
    emit e->tracksReport({});
    QCOMPARE(r.player.srcType(), MyAVSrcType_e::Video);
    emit e->videoHeightReport(QVariant());
    QCOMPARE(r.player.srcType(), MyAVSrcType_e::OnlyAudio);
    emit e->volumeReport(55);
    QCOMPARE(r.player.volume(), 0.55);
}

void AudioPlayerTest::bitrateClasses_data()
{
    QTest::addColumn<double>("kbps");
    QTest::addColumn<int>("quality");
    QTest::newRow("1411 is Hifi") << 1411.0 << int(MyAudioQuality_e::Hifi);
    QTest::newRow("320 is HQ") << 320.0 << int(MyAudioQuality_e::HQ);
    QTest::newRow("a little above 320 is SQ") << 320.001 << int(MyAudioQuality_e::SQ);
    QTest::newRow("128 is Standard") << 128.0 << int(MyAudioQuality_e::Standard);
}

void AudioPlayerTest::bitrateClasses()
{
    QFETCH(double, kbps);
    QFETCH(int, quality);
    Rig r;
    const int before = r.store.audioInfoUpdates;
    emit r.engine()->audioBitrateReport(kbps * 1024);
    QCOMPARE(int(PlayerTestAccess::playingQuality(r.player)), quality);
    QCOMPARE(r.player.audioBitrate(), kbps * 1024);
    QCOMPARE(r.store.audioInfoUpdates, before + 1);
}

void AudioPlayerTest::bufferedFraction_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("buffer");
    QTest::addColumn<double>("expected");
    QTest::newRow("local file") << "local" << qint64(120000) << qint64(1000) << 1.0;
    QTest::newRow("30 s of a 120 s stream") << "link" << qint64(120000) << qint64(30000) << 0.25;
    QTest::newRow("beyond the duration") << "link" << qint64(120000) << qint64(130000) << 1.0;
    QTest::newRow("duration still 0") << "link" << qint64(0) << qint64(30000) << 0.0;
    QTest::newRow("local audio, streamed video") << "local+video" << qint64(100000) << qint64(50000) << 0.5;
}

void AudioPlayerTest::bufferedFraction()
{
    QFETCH(QString, kind);
    QFETCH(qint64, duration);
    QFETCH(qint64, buffer);
    QFETCH(double, expected);
    Rig r;
    PlayerTestAccess::playingAudioSrc(r.player) = SongAudioSrc_c(
        "/x.mp3", SongAudioSrcInfo_c(kind == "link" ? MySrcType_e::UrlLink : MySrcType_e::Local));
    if (kind == "local+video")
        PlayerTestAccess::playingVideoSrc(r.player) = SongVideoSrc_c("https://v/x.mp4", SongVideoSrcInfo_c(MySrcType_e::Bili));
    emit r.engine()->durationReport(duration);
    emit r.engine()->bufferReport(buffer);
    QCOMPARE(r.player.cacheLength(), expected);
}

void AudioPlayerTest::durationSteps()
{
    Rig r;
    r.lyric.autoService = true;
    emit r.engine()->durationReport(999);
    QCOMPARE(r.player.duration(), 999);
    QCOMPARE(r.store.initCurrentCalls, 0);
    QVERIFY(r.taskbar.durations.isEmpty());
    emit r.engine()->durationReport(899999);
    QCOMPARE(r.lyric.clears, 0);
    QCOMPARE(r.store.initCurrentCalls, 1);
    emit r.engine()->durationReport(900000);
    QCOMPARE(r.lyric.clears, 1);
    QCOMPARE(r.taskbar.durations, (QList<qint64>{899999, 900000}));
    // files handed over at start-up: the saved position is not restored
    r.playlist.initIntent = true;
    emit r.engine()->durationReport(5000);
    QCOMPARE(r.store.initCurrentCalls, 2);
}

void AudioPlayerTest::positionRowThrottled()
{
    ManualClock clock;
    Rig r;
    r.playlist.autoScroll = true;
    // ten reports within a second: one tick, with the last position
    for (int i = 1; i <= 10; ++i) {
        emit r.engine()->positionReport(i * 95);
        clock.advance(99);
    }
    QVERIFY(r.plugin.positions.isEmpty());
    clock.advance(10);
    QCOMPARE(r.plugin.positions, QList<qint64>{950});
    QCOMPARE(r.player.current(), 950);
    QCOMPARE(r.playlist.scrollSeconds, QList<qint64>{0});
    QCOMPARE(r.store.keptPositions, QList<qint64>{950});
    r.playlist.autoScroll = false;
    emit r.engine()->positionReport(2500);
    clock.advance(1000);
    QCOMPARE(r.plugin.positions, (QList<qint64>{950, 2500}));
    QCOMPARE(r.playlist.scrollSeconds.size(), 1);
    QCOMPARE(r.store.keptPositions, (QList<qint64>{950, 2500}));
}

void AudioPlayerTest::nearEndSkip()
{
    Rig r;
    emit r.engine()->durationReport(120000);
    emit r.engine()->positionReport(119600);
    wait(r.player.playOrPause(false, true));
    QCOMPARE(r.playlist.nextSongMoves, QList<bool>{false});
    QCOMPARE(r.player.state(), WvnAudioState_e::Pause);
    emit r.engine()->positionReport(119400);
    emit r.engine()->playingReport(true);
    wait(r.player.playOrPause(false, true));
    QCOMPARE(r.playlist.nextSongMoves.size(), 1);
    QCOMPARE(r.player.state(), WvnAudioState_e::Pause);
    // below a second of duration the skip never fires
    emit r.engine()->durationReport(900);
    emit r.engine()->positionReport(800);
    QVERIFY(!r.player._handleDurationToNextSong());
}

void AudioPlayerTest::filterMap()
{
    Rig r;
    QTRY_VERIFY(r.engine()->propertyString("af").has_value());
    wait(r.player.setMKPlayerProperty("af", "volume=1"));
    QVERIFY(r.prop("af").startsWith(QStringLiteral("volume=")));
    PlayerTestAccess::mkProperty(r.player).setAf("equalizer", "");
    PlayerTestAccess::mkProperty(r.player).setAf("plugin", "");
    wait(r.player.setMKProperty_af(false));
    QVERIFY(r.prop("af").startsWith(QStringLiteral("volume=")));
    wait(r.player.setMKProperty_af(true));
    QCOMPARE(r.prop("af"), QString());
    PlayerTestAccess::mkProperty(r.player).setAf("plugin", "bass=g=2");
    PlayerTestAccess::mkProperty(r.player).setAf("equalizer", "equalizer=f=31.00:g=3.00");
    QCOMPARE(PlayerTestAccess::mkProperty(r.player).joinedAf(), QStringLiteral("equalizer=f=31.00:g=3.00,bass=g=2"));
    // the pitch filter stays behind whatever chain is written
    wait(r.player.setPitch(1.08));
    wait(r.player.setMKProperty_af());
    QCOMPARE(r.engine()->audioFilters(), QStringLiteral("equalizer=f=31.00:g=3.00,bass=g=2"));
    QVERIFY(r.prop("af").endsWith(QStringLiteral("@wvnpitch:rubberband=pitch-scale=%10%1.08000000")));
    QCOMPARE(r.player.setMKCommand(QStringLiteral("change-list audio-files clr \"\"")), 0);
    QVERIFY(*r.player.setMKCommand(QStringLiteral("no-such-command")) < 0);
}

void AudioPlayerTest::unplayableFileIsAnError()
{
    QFile bad(m_dir.filePath("bad.wav"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(5000, '\x5a'));
    bad.close();
    const QString missing = m_dir.filePath("missing.wav");
    for (const QString &path : {bad.fileName(), missing}) {
        LogCapture log;
        Rig r;
        QSignalSpy errors(r.engine(), &MpvEngine::errorReport);
        r.open(path);
        r.player.doPlay();
        QTRY_VERIFY_WITH_TIMEOUT(log.count(MyLogLevel::SEVERE, QStringLiteral("播放事件监听出现错误")) > 0, 5000);
        QTest::qWait(300);
        QVERIFY(!errors.isEmpty());
        QVERIFY(r.player.state() != WvnAudioState_e::Play);
        QVERIFY(!wait(r.player.isReadyPlay()));
        const auto rec = std::find_if(log.records.begin(), log.records.end(), [](const MyLogRecord &x) {
            return x.content.prefix == QStringLiteral("播放事件监听出现错误");
        });
        QCOMPARE(rec->loggerName, QStringLiteral("AudioStore"));
        // the engine plays the next file as if nothing happened
        r.player.removeTimerDoPlay();
        r.play(m_song3);
    }
}

// The engine takes a filter chain it cannot build as a success; the chain before it stays.
void AudioPlayerTest::refusedFilterLeavesEngineAsItWas()
{
    LogCapture log;
    Rig r;
    r.play(m_song10);
    QSignalSpy errors(r.engine(), &MpvEngine::errorReport);
    const QString good = QStringLiteral("equalizer=f=31.00:g=3.00");
    wait(r.player.setMKPlayerProperty("af", good));
    wait(r.player.setPitch(1.08));
    const QString inForce = r.prop("af");

    QSignalSpy rejected(r.engine(), &MpvEngine::audioFiltersRejected);
    wait(r.player.setMKPlayerProperty("af", "equalizer=f=abc:g=3.00"));
    QTRY_COMPARE(rejected.count(), 1);
    QTRY_COMPARE(r.prop("af"), inForce);
    QCOMPARE(r.engine()->audioFilters(), good);
    QCOMPARE(r.player.pitch(), 1.08);
    QVERIFY(log.count(MyLogLevel::SEVERE, QStringLiteral("MpvEngine.setAudioFilters")) >= 1);

    // a chain the engine refuses outright changes nothing either
    wait(r.player.setMKPlayerProperty("af", "bogus=1"));
    QCOMPARE(r.prop("af"), inForce);
    QCOMPARE(r.engine()->audioFilters(), good);

    // the song plays on and the next good chain is taken
    QTest::qWait(200);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(r.player.state(), WvnAudioState_e::Play);
    const int refusals = rejected.count();
    wait(r.player.setMKPlayerProperty("af", "bass=g=2"));
    QTest::qWait(100);
    QVERIFY(r.prop("af").startsWith(QStringLiteral("bass=")));
    QCOMPARE(r.engine()->audioFilters(), QStringLiteral("bass=g=2"));
    QCOMPARE(rejected.count(), refusals);
}

// A fade still sleeping when its player goes ends there, touching nothing of it.
void AudioPlayerTest::playerGoneMidFade()
{
    ManualClock clock;
    auto rig = std::make_unique<Rig>();
    rig->load(m_song10);
    auto fading = rig->player.resume(true);
    driveOn(clock, fading, 150);
    QVERIFY(!fading.isReady());
    rig.reset();
    // the sleeping fade is woken as its player goes and ends there
    QTRY_VERIFY(fading.isReady());
    clock.advance(1000);
}

// A media's request headers go with its request; the next media's replace them.
void AudioPlayerTest::requestHeadersReachTheServer()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QList<QByteArray> requests;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *s = server.nextPendingConnection();
        connect(s, &QTcpSocket::readyRead, s, [&, s] {
            requests << s->readAll();
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
        });
    });
    const QString url = QStringLiteral("http://127.0.0.1:%1/song.mp3").arg(server.serverPort());
    Rig r;
    QVERIFY(wait(r.player.openMedia(url, {{"Referer", "https://www.example.com/"}, {"X-Wvn", "1"}})));
    QTRY_VERIFY_WITH_TIMEOUT(!requests.isEmpty(), 5000);
    QVERIFY2(requests.first().contains("\r\nX-Wvn: 1\r\n"), requests.first().constData());
    QVERIFY(requests.first().contains("\r\nReferer: https://www.example.com/\r\n"));
    requests.clear();
    QVERIFY(wait(r.player.openMedia(url)));
    QTRY_VERIFY_WITH_TIMEOUT(!requests.isEmpty(), 5000);
    QVERIFY2(!requests.first().contains("X-Wvn"), requests.first().constData());
}

// A chain in force is not rolled back by an error line that has nothing to do with it,
// such as a failing https song's "tls:" line.
void AudioPlayerTest::unrelatedErrorKeepsTheFilterChain()
{
    QTcpServer plain; // speaks no TLS
    QVERIFY(plain.listen(QHostAddress::LocalHost));
    connect(&plain, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *s = plain.nextPendingConnection();
        connect(s, &QTcpSocket::readyRead, s, [s] {
            s->readAll();
            s->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
        });
    });
    LogCapture log;
    Rig r;
    r.play(m_song10);
    QSignalSpy taken(r.engine(), &MpvEngine::audioFiltersTaken);
    QSignalSpy rejected(r.engine(), &MpvEngine::audioFiltersRejected);
    const QString good = QStringLiteral("equalizer=f=31.00:g=3.00");
    wait(r.player.setMKPlayerProperty("af", good));
    QTRY_COMPARE_WITH_TIMEOUT(taken.count(), 1, 5000); // the audio restarted with it
    const QString inForce = r.prop("af");
    QSignalSpy errors(r.engine(), &MpvEngine::errorReport);
    QVERIFY(wait(r.player.openMedia(QStringLiteral("https://127.0.0.1:%1/a.mp3").arg(plain.serverPort()))));
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 10000); // the song fails
    QCOMPARE(rejected.count(), 0);
    QCOMPARE(r.engine()->audioFilters(), good);
    QCOMPARE(r.prop("af"), inForce);
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("MpvEngine.setAudioFilters")), 0);
}

// The engine's core may quit by itself (a "quit" command): the engine lets go of it,
// every request answers at once with an error, and the player goes on without it.
void AudioPlayerTest::engineQuitLeavesThePlayerInert()
{
    LogCapture log;
    Rig r;
    r.open(m_song10);
    QSignalSpy quit(r.engine(), &MpvEngine::shutdownReport);
    QCOMPARE(r.engine()->commandString(QStringLiteral("quit")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(quit.count(), 1, 5000);
    QVERIFY(!r.engine()->isValid());
    QCOMPARE(log.count(MyLogLevel::WARNING, QStringLiteral("MpvEngine.shutdown")), 1);
    QVERIFY(wait(r.engine()->setProperty("pause", "no")) < 0);
    QVERIFY(!wait(r.player.openMedia(m_song3)));
    wait(r.player.pause(false));
    QCOMPARE(r.player.state(), WvnAudioState_e::Pause);
    QVERIFY(!r.player.setMKCommand(QStringLiteral("stop")));
}


void AudioPlayerTest::waveformFollowsThePlugin()
{
    ManualClock clock;
    Clock::install(&clock);
    {
        Rig rig;
        const SongAudioSrc_c src(QStringLiteral("/music/a.flac"), SongAudioSrcInfo_c(MySrcType_e::Local));
        PlayerTestAccess::audioSrcList(rig.player) = QList<SongAudioSrc_c>{src};
        PlayerTestAccess::audioSrcIndex(rig.player) = 0;
        PlayerTestAccess::playingAudioSrc(rig.player) = src;
        rig.playlist.song = std::make_shared<SongEntity_c>();
        WvnAudioWaveImage_c drawn(512, 30);
        drawn.list = {1, 2, 3};
        drawn.maxPoint = 3;
        rig.store.waveAnswer = [drawn]() -> QCoro::Task<std::optional<WvnAudioWaveImage_c>> {
            co_await Clock::sleep(std::chrono::milliseconds(100));
            co_return drawn;
        };

        // the plug-in is off: no waveform is asked for
        wait(rig.player._tryGetAudioWave());
        QVERIFY(!rig.store.wave);
        QCOMPARE(rig.store.waveUpdates, 0);

        // on: emptied at once, filled when the answer comes
        rig.plugin.audioWaveOn = true;
        auto asking = rig.player._tryGetAudioWave();
        QVERIFY(rig.store.wave && rig.store.wave->isEmpty());
        QCOMPARE(rig.store.waveUpdates, 1);
        clock.advance(100);
        wait(std::move(asking));
        QCOMPARE(*rig.store.wave, drawn);
        QCOMPARE(rig.store.waveUpdates, 2);

        // another song opened before the answer: the answer is dropped
        auto late = rig.player._tryGetAudioWave();
        PlayerTestAccess::playingAudioSrc(rig.player) = SongAudioSrc_c(QStringLiteral("/music/b.flac"), SongAudioSrcInfo_c(MySrcType_e::Local));
        clock.advance(100);
        wait(std::move(late));
        QVERIFY(rig.store.wave->isEmpty());
        QCOMPARE(rig.store.waveUpdates, 3);
    }
    Clock::install(nullptr);
}

WVN_TEST_MAIN(AudioPlayerTest)
#include "audio_player_test.moc"
