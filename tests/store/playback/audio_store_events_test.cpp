// test-label: e2e
// test-timeout: 240
#include "manager/mpv_engine.h"
#include "quillon/util/logger.h"
#include "store/playback/audio_store.h"
#include "store/sources/src_store.h"
#include "support/file_fixture.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

#include "quillon/manager/popup.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

SongAudioSrc_c local(const QString &path)
{
    return SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local));
}

SongEntity_c song(qint64 sid, QList<SongAudioSrc_c> sources)
{
    return SongEntity_c(sid, QStringLiteral("歌%1").arg(sid), QStringLiteral("周杰伦"), std::nullopt, {}, sources);
}

// The stores as the program makes them: the source store first, then the audio store
// with its player; the playlist store and the desktop lyric are test doubles.
struct EventsRig {
    SrcStore src;
    AudioStore store;
    QueuePlaylistPort playlist;
    FakeTaskbarPort taskbar;
    RecordingBarrage barrage;
    WvnAudioPlayer_c &player;
    EventsRig()
        : player(*store.player)
    {
        player.ports().playlist = &playlist;
        player.ports().taskbar = &taskbar;
        playlist.player = &player;
        playlist.playlist = PlaylistEntity_c();
        store.barrage = &barrage;
        store.onInit();
    }
    ~EventsRig() { wait(store.onClose()); }
};

// The song's file open in the engine, paused, its load's reports in: a resume has
// something to play.
void openAndSettle(WvnAudioPlayer_c &player, const QString &path)
{
    QVERIFY(wait(player.openMedia(path)));
    QTRY_VERIFY_WITH_TIMEOUT(player.mkPlayer()->isReadyToPlay() && player.duration() > 0, 10000);
    QTest::qWait(100);
}

} // namespace

class AudioStoreEventsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void errorPolicy_data();
    void errorPolicy();
    void resumedErrorsStillCount();
    void completionMovesToTheNextSong();
    void failingSongsStopAtTheNinth();
    void engineErrorOnACachedCopyDropsIt();

private:
    QTemporaryDir m_dir;
    QString m_wav;
    std::unique_ptr<ManualClock> m_clock;
};

void AudioStoreEventsTest::initTestCase()
{
    // timed: a song plays in real time, so the position moves on after each start of playing
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "no"}});
    QVERIFY(wait(WvnDataBase::initDataBase()));
    m_wav = makeSineWav(m_dir.path(), "three.wav", 3);
}

void AudioStoreEventsTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    m_clock = std::make_unique<ManualClock>();
}

void AudioStoreEventsTest::cleanup()
{
    settleDatabase();
    QDir(MyCacheConfig_c().getCacheDir(WvnFileCacheManager_c::audioDirName)).removeRecursively();
    m_clock.reset();
}

void AudioStoreEventsTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void AudioStoreEventsTest::errorPolicy_data()
{
    QTest::addColumn<bool>("switchOff");
    QTest::addColumn<bool>("engineError");
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<int>("positionMs");
    QTest::addColumn<double>("buffered");
    QTest::addColumn<int>("errorsBefore");
    QTest::addColumn<QString>("answer"); // final, completed as "TF"
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("toast");
    QTest::addColumn<bool>("resumed");
    QTest::newRow("switch on failure off") << true << true << 20000 << 1000 << 0.5 << 0 << "TF" << false << true << false;
    QTest::newRow("switch off, no source opened") << true << false << 0 << 0 << 0.0 << 0 << "TF" << false << true << false;
    QTest::newRow("under 3 s left: the song ends") << false << true << 10000 << 7500 << 0.5 << 0 << "FT" << false << false
                                                   << false;
    QTest::newRow("a song under a second: no end rule") << false << true << 900 << 0 << 0.0 << 0 << "TF" << true << false
                                                       << false;
    QTest::newRow("first error, something buffered") << false << true << 20000 << 10000 << 0.5 << 0 << "FF" << false
                                                     << false << true;
    QTest::newRow("third error, something buffered") << false << true << 20000 << 10000 << 0.5 << 2 << "TF" << true
                                                     << false << false;
    QTest::newRow("first error, nothing buffered") << false << true << 20000 << 10000 << 0.0 << 0 << "TF" << true << false
                                                   << false;
    QTest::newRow("eighth failure moves on") << false << false << 0 << 0 << 0.0 << 7 << "FF" << true << false << false;
    QTest::newRow("ninth failure stops") << false << false << 0 << 0 << 0.0 << 8 << "TF" << false << true << false;
}

void AudioStoreEventsTest::errorPolicy()
{
    QFETCH(bool, switchOff);
    QFETCH(bool, engineError);
    QFETCH(int, durationMs);
    QFETCH(int, positionMs);
    QFETCH(double, buffered);
    QFETCH(int, errorsBefore);
    QFETCH(QString, answer);
    QFETCH(bool, next);
    QFETCH(bool, toast);
    QFETCH(bool, resumed);
    LogCapture log;
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    EventsRig r;
    r.playlist.follow = false;
    r.playlist.song = std::make_shared<const SongEntity_c>(song(3, {local(m_wav)}));
    r.playlist.switchOnFailure = switchOff ? MyAbilityState_e::Disable : MyAbilityState_e::Auto;
    openAndSettle(r.player, m_wav);
    wait(r.player._onUpdateDuration(durationMs));
    r.player.setCurrentValue(positionMs);
    r.player.setCacheLength(buffered);
    r.store.errorCount = errorsBefore;

    const auto got = wait(r.store.onPlayerError(engineError));
    QVERIFY(got);
    QCOMPARE(QString(got->first ? 'T' : 'F') + (got->second ? 'T' : 'F'), answer);
    QCOMPARE(r.playlist.availability, (QList<QPair<int, int>>{{0, 1}}));
    QCOMPARE(r.playlist.nextSongMoves, next ? QList<bool>{true} : QList<bool>{});
    QCOMPARE(toasts.count(), toast ? 1 : 0);
    if (toast)
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("歌曲播放失败"));
    QCOMPARE(r.player.state() == WvnAudioState_e::Play, resumed);
    // a resume reports playing, but only playing that moves on clears the count
    QCOMPARE(r.store.errorCount, errorsBefore + 1);
    wait(r.player.pause(false));
    QCOMPARE(log.count(MyLogLevel::WARNING, QStringLiteral("停止播放")), errorsBefore == 8 ? 1 : 0);
}

// A song that keeps failing with data buffered is resumed twice, then left: the resume's
// start of playing does not forgive the errors; only playing that moves on does.
void AudioStoreEventsTest::resumedErrorsStillCount()
{
    EventsRig r;
    r.playlist.follow = false;
    r.playlist.song = std::make_shared<const SongEntity_c>(song(3, {local(m_wav)}));
    openAndSettle(r.player, m_wav);
    // the song as the errors find it: far from its end, with data buffered
    const auto midSong = [&r] {
        wait(r.player.pause(false));
        wait(r.player._onUpdateDuration(20000));
        r.player.setCurrentValue(10000);
        r.player.setCacheLength(0.5);
    };
    midSong();
    using Answer = WvnAudioPlayer_c::ErrorAnswer;
    QCOMPARE(wait(r.store.onPlayerError(true)), Answer(std::pair{false, false})); // resumed
    QCOMPARE(r.player.state(), WvnAudioState_e::Play);
    midSong();
    QCOMPARE(wait(r.store.onPlayerError(true)), Answer(std::pair{false, false})); // resumed again
    midSong();
    QCOMPARE(wait(r.store.onPlayerError(true)), Answer(std::pair{true, false}));  // left for the next song
    QCOMPARE(r.playlist.nextSongMoves, QList<bool>{true});
    QCOMPARE(r.store.errorCount, 3);

    // the next start of playing that moves the position on clears the count
    emit r.player.mkPlayer()->playingReport(true);
    QCOMPARE(r.store.errorCount, 3);
    r.player.setCurrentValue(10000);
    QCOMPARE(r.store.errorCount, 3);
    r.player.setCurrentValue(10250);
    QCOMPARE(r.store.errorCount, 0);
}

void AudioStoreEventsTest::completionMovesToTheNextSong()
{
    EventsRig r;
    const QString second = m_dir.filePath("second.wav");
    if (!QFileInfo::exists(second))
        QVERIFY(QFile::copy(m_wav, second));
    // what the playlist store installs when it starts
    r.store.onSongCompleted = [&r] { r.playlist.notifyMustToNextSong(false); };
    r.playlist.songs = {song(1, {local(m_wav)}), song(2, {local(second)})};
    r.playlist.wrap = false;
    r.store.errorCount = 5;
    QVERIFY(wait(r.playlist.playAt(0)));
    // both songs play to their ends, the first handing over to the second
    QTRY_COMPARE_WITH_TIMEOUT(r.playlist.nextSongMoves.size(), 2, 10000);
    QCOMPARE(r.playlist.index, 1);
    QCOMPARE(r.player.playingAudioSrc()->src, second);
    QCOMPARE(r.player.state(), WvnAudioState_e::Completed);
    QCOMPARE(r.playlist.nextSongMoves, (QList<bool>{false, false})); // repeat-one would repeat them
    QCOMPARE(r.playlist.availability, (QList<QPair<int, int>>{{1, 0}, {1, 0}}));
    QCOMPARE(r.playlist.listenReports, (QStringList{local(m_wav).toString(), local(second).toString()}));
    QCOMPARE(r.barrage.appendInfos, 2);
    QCOMPARE(r.store.errorCount, 0); // it played
    QCOMPARE(r.barrage.sent.first().toJsonStr(), QStringLiteral(R"({"cmd":1006,"content":true})"));
}

// Songs none of whose sources open: each moves on, and the ninth in a row stops playback.
void AudioStoreEventsTest::failingSongsStopAtTheNinth()
{
    LogCapture log;
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    EventsRig r;
    for (int sid = 1; sid <= 12; ++sid)
        r.playlist.songs << song(sid, {local(m_dir.filePath(QStringLiteral("gone%1.wav").arg(sid)))});
    QVERIFY(!wait(r.playlist.playAt(0)));
    const QString stopped = QStringLiteral("歌曲播放失败");
    const auto lastToast = [&toasts] { return toasts.isEmpty() ? QString() : toasts.last().first().toString(); };
    for (int i = 0; i < 400 && lastToast() != stopped; ++i) {
        m_clock->advance(100);
        QTest::qWait(5);
    }
    // each song that does not open is named, then the stop is told
    QCOMPARE(toasts.count(), 10);
    QVERIFY2(toasts.first().first().toString().startsWith(AudioStore::openFailureText(QStringLiteral("歌1"), QStringLiteral("文件不存在"))),
             qPrintable(toasts.first().first().toString()));
    QCOMPARE(lastToast(), stopped);
    QCOMPARE(r.playlist.nextSongMoves, QList<bool>(8, true));
    QCOMPARE(r.playlist.index, 8);
    QCOMPARE(r.store.errorCount, 9);
    QCOMPARE(log.count(MyLogLevel::WARNING, QStringLiteral("停止播放")), 1);
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("音乐播放失败")), 9);
}

// A cached copy that the engine cannot play is dropped, so the next play fetches the song afresh.
void AudioStoreEventsTest::engineErrorOnACachedCopyDropsIt()
{
    LogCapture log;
    EventsRig r;
    r.playlist.follow = false;
    r.playlist.switchOnFailure = MyAbilityState_e::Disable;
    const SongAudioSrc_c stream(QStringLiteral("http://127.0.0.1:9/a.mp3"), SongAudioSrcInfo_c(MySrcType_e::UrlLink));
    const qint64 key = SourceResolver::srcKeyOf(stream);
    const QString copy = r.src.audioCache().getEntryDirPath(key) + "audio_hq";
    writeTestFile(copy, QByteArray(4096, 'x'));
    QVERIFY(wait(r.src.audioCache().addUse(key, MySrcPlain_c(QString::number(key), MySrcInfo_c(MySrcType_e::LocalCacheId)))));
    r.playlist.songs = {song(4, {stream})};
    QVERIFY(wait(r.playlist.playAt(0)));
    QCOMPARE(r.player.playingAudioSrc()->info->type, MySrcType_e::LocalCache);
    QTRY_VERIFY_WITH_TIMEOUT(r.player.errorSid(), 10000);
    QTest::qWait(100); // the rest of the engine's burst of error lines
    m_clock->advance(100);
    QTRY_VERIFY(!QFileInfo::exists(copy));
    QCOMPARE(r.playlist.availability, (QList<QPair<int, int>>{{0, 1}})); // one handling for the engine's burst
    QCOMPARE(log.count(MyLogLevel::WARNING, QStringLiteral("删除音乐缓存")), 1);
}

WVN_TEST_MAIN(AudioStoreEventsTest)
#include "audio_store_events_test.moc"
