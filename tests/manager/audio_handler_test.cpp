// test-label: periphery
#include "manager/audio_handler.h"
#include "manager/audio_player.h"
#include "manager/mpv_engine.h"
#include "quillon/util/logger.h"
#include "support/player_doubles.h"
#include "support/taskbar_doubles.h"
#include "support/test_support.h"

// The taskbar's side of the player: what is sent to the window's entry and the media
// controls, recorded, for a real player driven through its observable values.
class AudioHandlerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void availableOnceInitialised();
    void titles_data();
    void titles();
    void progressInWholeSecondsThrottled();
    void loadingShowsIndeterminateProgress();
    void pauseClickTurnsButtonIntoPlay();
    void hiddenWindowGetsNothing();
    void mediaItemBecomesMetadata();
    void positionJumpIsReportedAsSeek();
    void newSongIsNoSeek();
    void standingStillIsNoSeek();
    void desktopSeesTheUsersVolumeNotTheFade();
    void desktopVolumeAndRateGoToTheStore();
    void busSeeksSaturate_data();
    void busSeeksSaturate();

private:
    // Time moves only when a test calls advance(), so the throttle and seek checks get exact
    // millisecond gaps however slow the machine is.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<WvnAudioPlayer_c> m_player;
    FakeAudioStorePort m_store;
    FakePlaylistPort m_playlist;
    RecordingTaskbar m_taskbar;
    RecordingQueue m_queue;
    FakeWindow m_window;
    // Declared last, so it is destroyed before the taskbar, window, queue and player it was given
    // by reference or pointer.
    std::unique_ptr<WvnAudioHandler> m_handler;

    // The song the playlist reports as current. Its id is 1 whatever the name, so tests that
    // switch songs differ by name and artist only, not by id.
    void setSong(const QString &name, const QString &artist, std::optional<QString> album = std::nullopt)
    {
        SongEntity_c song(1, name, artist);
        song.info.album = album;
        m_playlist.song = std::make_shared<const SongEntity_c>(song);
    }
};

void AudioHandlerTest::initTestCase()
{
    QVERIFY(QCoro::waitFor(WvnDataBase::initDataBase()));
    // mpv's null output without timing needs no sound device and does not pace playback in real
    // time. These are start options, so they are set before the first player is built.
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "yes"}});
}

// QtTest uses one fixture object for all test functions, so the recorders and counters keep their
// content between tests and are reset here by hand.
void AudioHandlerTest::init()
{
    m_clock = std::make_unique<ManualClock>();
    // The clock goes in before the player is built, so anything that asks for the time from
    // construction on already gets the manual one.
    Clock::install(m_clock.get());
    m_player = std::make_unique<WvnAudioPlayer_c>();
    m_player->ports().audioStore = &m_store;
    m_player->ports().playlist = &m_playlist;
    m_taskbar.clear();
    // Drops the pointer to the previous test's handler, which no longer exists. A later non-null
    // value can then only come from this test's init().
    m_taskbar.control = nullptr;
    m_queue.next = m_queue.previous = 0;
    m_window.visible = true;
    m_handler = std::make_unique<WvnAudioHandler>(*m_player, m_taskbar);
    m_handler->queue = &m_queue;
    m_handler->window = &m_window;
    // Player and handler refer to each other: the handler needs the player to be built, so the
    // player's port can be filled only afterwards.
    m_player->ports().taskbar = m_handler.get();
}

void AudioHandlerTest::cleanup()
{
    m_handler.reset();
    QCoro::waitFor(m_player->dispose());
    m_player.reset();
    // The clock is uninstalled before it is destroyed, and only after the player has been
    // disposed, so neither is left working with a freed clock.
    Clock::install(nullptr);
    m_clock.reset();
}

void AudioHandlerTest::availableOnceInitialised()
{
    QVERIFY(!m_handler->isAvailable());
    m_player->setState(WvnAudioState_e::Play);
    QCOMPARE(m_taskbar.windowCalls(), 0); // nothing listens yet
    QVERIFY(m_handler->init());
    QVERIFY(m_handler->isAvailable());
    QCOMPARE(m_taskbar.control, static_cast<ITaskbarControl *>(m_handler.get()));
    // The capture begins after the first init(), so the one SEVERE record counted belongs to the
    // refused second call.
    LogCapture logs;
    QVERIFY(!m_handler->init());
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("WvnAudioHandler.init")), 1);
    // one listener each: a state change sets the buttons once
    m_taskbar.clear();
    m_player->setState(WvnAudioState_e::Pause);
    QCOMPARE(m_taskbar.buttons.size(), 1);
}

void AudioHandlerTest::titles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("title");
    QTest::newRow("both") << "晴天" << "周杰伦" << "晴天 - 周杰伦";
    // Name and artist fall back separately: an empty name becomes 音乐 and an empty artist 群星, so a
    // title always has both halves around the dash.
    QTest::newRow("empty name and artist") << "" << "" << "音乐 - 群星";
    QTest::newRow("empty artist") << "晴天" << "" << "晴天 - 群星";
    QTest::newRow("empty name") << "" << "周杰伦" << "音乐 - 周杰伦";
}

void AudioHandlerTest::titles()
{
    QFETCH(QString, name);
    QFETCH(QString, artist);
    QFETCH(QString, title);
    m_handler->init();
    setSong(name, artist);
    // The item is empty on purpose. The expected title still holds the name and artist, so it is
    // built from the playlist's current song and not from the item.
    m_handler->cUpdateMediaItem(WvnMediaItem_c{});
    QCOMPARE(m_taskbar.titles.last(), title);
}

void AudioHandlerTest::progressInWholeSecondsThrottled()
{
    m_handler->init();
    QCoro::waitFor(m_player->_onUpdateDuration(200500));
    // The first value opens a one-second period that closes at 300 + 300 + 400 ms. What is sent
    // then is the latest position, 75900 ms, cut to 75 and not rounded to 76; the 200500 ms length
    // is cut to 200 likewise.
    m_player->setCurrentValue(75000);
    m_clock->advance(300);
    m_player->setCurrentValue(75500);
    m_clock->advance(300);
    m_player->setCurrentValue(75900);
    QVERIFY(m_taskbar.progressValues.isEmpty()); // trailing: nothing within the period
    m_clock->advance(400);
    QCOMPARE(m_taskbar.progressValues, (QList<QPair<qint64, qint64>>{{75, 200}}));
    // a second a position at most
    for (int i = 0; i < 50; ++i) {
        // Fifty steps of 100 ms are five seconds of clock, so five more sends on top of the first.
        // The last position is 76000 + 49 * 100 = 80900 ms, shown as 80.
        m_player->setCurrentValue(76000 + i * 100);
        m_clock->advance(100);
    }
    QCOMPARE(m_taskbar.progressValues.size(), 1 + 5);
    QCOMPARE(m_taskbar.progressValues.last(), qMakePair(qint64(80), qint64(200)));
}

void AudioHandlerTest::loadingShowsIndeterminateProgress()
{
    m_handler->init();
    // The whole list is compared, so the two changes must give exactly one state each and init()
    // must not have sent any of its own.
    m_player->setIsLoading(true);
    m_player->setIsLoading(false);
    QCOMPARE(m_taskbar.progressStates,
             (QList<TaskbarProgressState_e>{TaskbarProgressState_e::Indeterminate, TaskbarProgressState_e::Normal}));
}

void AudioHandlerTest::pauseClickTurnsButtonIntoPlay()
{
    m_handler->init();
    m_player->setState(WvnAudioState_e::Play);
    // The row is ordered previous, play or pause, next. Only the middle button depends on the
    // state, which is why the tests address it as at(1).
    QCOMPARE(m_taskbar.buttons.last(), WvnAudioHandler::buttonsFor(true));
    QCOMPARE(m_taskbar.buttons.last().at(1).tooltip, QStringLiteral("暂停"));
    QCOMPARE(m_taskbar.buttons.last().at(0),
             (TaskbarButton_c{"images/icon/pointLeft_large.ico", "上一曲", 4, TaskbarAction_e::Previous}));
    QCOMPARE(m_taskbar.buttons.last().at(2),
             (TaskbarButton_c{"images/icon/pointRight_large.ico", "下一曲", 4, TaskbarAction_e::Next}));
    // The click takes the desktop's way in, through the control that init() registered with the
    // taskbar. Pausing finishes asynchronously in the engine, hence the polling below.
    m_taskbar.control->pause();
    // paused (the engine of a player with nothing loaded may call it stopped)
    QTRY_VERIFY(m_player->state() != WvnAudioState_e::Play);
    QCOMPARE(m_taskbar.buttons.last().at(1),
             (TaskbarButton_c{"images/icon/playMedia.ico", "播放", 0, TaskbarAction_e::Play}));
    // Next and previous go to the queue port, not to the player, and each click counts once.
    m_taskbar.control->next();
    m_taskbar.control->previous();
    QCOMPARE(m_queue.next, 1);
    QCOMPARE(m_queue.previous, 1);
}

void AudioHandlerTest::hiddenWindowGetsNothing()
{
    m_handler->init();
    // The window is hidden after init() and the recorder cleared after that, so the zero expected
    // below covers only what happens while hidden.
    m_window.visible = false;
    m_taskbar.clear();
    setSong("晴天", "周杰伦");
    m_handler->cUpdateMediaItem(WvnMediaItem_c{"wavenest", "晴天", "周杰伦", 3000});
    m_player->setIsLoading(true);
    m_player->setIsLoading(false);
    m_player->setState(WvnAudioState_e::Play);
    // Thirteen steps of 250 ms make 3250 ms, more than three throttle periods. A delayed progress
    // send that falls due while the window is hidden must be dropped too.
    for (int ms = 0; ms <= 3000; ms += 250) {
        m_player->setCurrentValue(ms);
        m_clock->advance(250);
    }
    // For the media controls a completed song counts as stopped.
    m_player->setState(WvnAudioState_e::Completed);
    QCOMPARE(m_taskbar.windowCalls(), 0);
    // the media controls follow all the same
    QVERIFY(m_taskbar.media.last().has_value());
    QCOMPARE(m_taskbar.playbacks.last().status, TaskbarStatus_e::Stopped);
    // shown again: the next trigger brings the entry up to date
    m_window.visible = true;
    m_handler->cUpdateState();
    QCOMPARE(m_taskbar.titles, QStringList{"晴天 - 周杰伦"});
    QCOMPARE(m_taskbar.buttons.size(), 1);
}

void AudioHandlerTest::mediaItemBecomesMetadata()
{
    m_handler->init();
    // last() needs a non-empty list, so init() itself has to publish a first state: no media, and
    // nothing that could be played.
    QCOMPARE(m_taskbar.media.last(), std::nullopt);
    QVERIFY(!m_taskbar.playbacks.last().canPlay);

    // The album is given on the song only; the item below has none, so finding it in the metadata
    // shows that both are merged.
    setSong("晴天", "周杰伦", "叶惠美");
    WvnMediaItem_c item{"wavenest", "晴天", "周杰伦", std::nullopt, "file:///covers/a%20b.jpg"};
    m_handler->cUpdateMediaItem(item);
    // A copy, because later updates append to the recorded list and a reference into it could
    // dangle.
    auto first = *m_taskbar.media.last();
    QCOMPARE(first.title, "晴天");
    QCOMPARE(first.artists, QStringList{"周杰伦"});
    QCOMPARE(first.album, "叶惠美");
    // An unknown length stays absent instead of becoming 0. Once the duration arrives, 200500 ms
    // turns into 200500000 µs and seeking is allowed.
    QCOMPARE(first.lengthUs, std::nullopt);
    QCOMPARE(first.artUrl, "file:///covers/a%20b.jpg");
    QVERIFY(first.trackId.startsWith("/org/wavenest/track/"));
    QVERIFY(m_taskbar.playbacks.last().canPlay);

    // the engine's duration: the same song, now with its length
    QCoro::waitFor(m_player->_onUpdateDuration(200500));
    auto timed = *m_taskbar.media.last();
    QCOMPARE(timed.trackId, first.trackId);
    QCOMPARE(timed.lengthUs, 200500000);
    QVERIFY(m_taskbar.playbacks.last().canSeek);

    // another song: a new track id; a remote cover needs headers a desktop cannot send
    setSong("稻香", "");
    // This song also has id 1, yet a new track id is expected, so the id cannot rest on the song's
    // number alone. The empty artist gives an empty list here, not the 群星 that the window title
    // shows.
    m_handler->cUpdateMediaItem(WvnMediaItem_c{"wavenest", "稻香", "", 1000, "https://example.org/c.jpg"});
    auto second = *m_taskbar.media.last();
    QVERIFY(second.trackId != first.trackId);
    QCOMPARE(second.artists, QStringList());
    QCOMPARE(second.album, QString());
    QCOMPARE(second.artUrl, QString());
    QCOMPARE(second.lengthUs, 1000000);

    // a cover drawn from the song's file later: the same track, now with art
    m_handler->updateMediaItemCover(QStringLiteral("file:///cache/image/c1"), {});
    // Only the art changes. The track id and the length of 1000 ms have to survive, or a desktop
    // would take the cover for a new track.
    auto drawn = *m_taskbar.media.last();
    QCOMPARE(drawn.trackId, second.trackId);
    QCOMPARE(drawn.artUrl, "file:///cache/image/c1");
    QCOMPARE(drawn.lengthUs, 1000000);

    // cCopyWith keeps what is not given
    const auto copy = WvnAudioHandler::cCopyWith(item, std::optional<qint64>(5000), QStringLiteral("file:///x.png"));
    QCOMPARE(copy.title, item.title);
    QCOMPARE(copy.duration, 5000);
    QCOMPARE(copy.coverUri, "file:///x.png");
    QCOMPARE(copy.id, "wavenest");
}

void AudioHandlerTest::positionJumpIsReportedAsSeek()
{
    m_handler->init();
    m_player->setState(WvnAudioState_e::Play);
    // Clock and position advance together by 1000 ms, which is plain playing. The step to 60000
    // below comes after one second as well, when about 4000 was due, and so counts as a jump.
    for (int s = 1; s <= 3; ++s) {
        m_clock->advance(1000);
        m_player->setCurrentValue(s * 1000);
    }
    QVERIFY(m_taskbar.seeks.isEmpty());
    m_clock->advance(1000);
    m_player->setCurrentValue(60000);
    QCOMPARE(m_taskbar.seeks, QList<qint64>{60000000});
    QCOMPARE(m_taskbar.control->positionUs(), 60000000);
}

void AudioHandlerTest::newSongIsNoSeek()
{
    m_handler->init();
    m_player->setState(WvnAudioState_e::Play);
    const auto playFor3s = [this] {
        for (int s = 1; s <= 3; ++s) {
            m_clock->advance(1000);
            m_player->setCurrentValue(s * 1000);
        }
    };
    // the user sending a song back to its start is a seek
    playFor3s();
    // The clock does not move here, so the fall from 3000 to 0 cannot be explained by playing.
    m_player->setCurrentValue(0);
    QCOMPARE(m_taskbar.seeks, QList<qint64>{0});
    // the next song opens: the position goes to 0 with the stop and the new opening
    playFor3s();
    const auto ready = [](SongAudioSrc_c, SongAudioSrc_c) -> QCoro::Task<> { co_return; };
    // The source list is empty, so no media has to open. What matters is that the position returns
    // to 0 on the way without a second entry in seeks.
    QCoro::waitFor(m_player->resetSource(2, {}, ready, QString(), std::nullopt, QStringLiteral("下一首"),
                                         MyAudioQuality_e::Undefined));
    QCOMPARE(m_player->current(), 0);
    QCOMPARE(m_taskbar.seeks, QList<qint64>{0});
}

// Paused, or waiting for a slow opening, the position stands still: moving on from
// there is no seek, however long it stood.
void AudioHandlerTest::standingStillIsNoSeek()
{
    m_handler->init();
    m_player->setState(WvnAudioState_e::Play);
    m_clock->advance(1000);
    m_player->setCurrentValue(1000);
    m_player->setState(WvnAudioState_e::Pause);
    // By the next position the clock has run 11250 ms but the song only 1250. The expected
    // position must therefore stop growing while paused, or this would look like a jump ten
    // seconds back.
    m_clock->advance(10000);
    m_player->setState(WvnAudioState_e::Play);
    m_clock->advance(250);
    m_player->setCurrentValue(1250);
    QVERIFY(m_taskbar.seeks.isEmpty());
    // a seek while paused still is one
    m_player->setState(WvnAudioState_e::Pause);
    m_clock->advance(5000);
    m_player->setCurrentValue(30000);
    QCOMPARE(m_taskbar.seeks, QList<qint64>{30000000});
}

void AudioHandlerTest::desktopSeesTheUsersVolumeNotTheFade()
{
    m_handler->init();
    // Called with one argument, setVolume is the user's choice; the false in the loop below marks
    // a step of a fade.
    QCoro::waitFor(m_player->setVolume(0.8));
    QCOMPARE(m_taskbar.playbacks.last().volume, 0.8);
    // Only entries added after this point are checked. A fade may publish nothing or publish
    // again, as long as the volume shown stays 0.8.
    const qsizetype published = m_taskbar.playbacks.size();
    // the steps of a fade on play and pause
    for (const double step : {0.0, 0.16, 0.32, 0.48, 0.64})
        QCoro::waitFor(m_player->setVolume(step, false));
    for (qsizetype i = published; i < m_taskbar.playbacks.size(); ++i)
        QCOMPARE(m_taskbar.playbacks[i].volume, 0.8);
    // the user chooses the volume the fade stands at: the desktop is told
    QCoro::waitFor(m_player->setVolume(0.64));
    // The last fade step already left the player at 0.64, so its own volume does not change here.
    // The handler must still notice that the user's volume did.
    QCOMPARE(m_taskbar.playbacks.last().volume, 0.64);
}

// The desktop's volume and rate are the user's settings: the store keeps them, the player follows it.
void AudioHandlerTest::desktopVolumeAndRateGoToTheStore()
{
    // Volume and rate treat bad input differently: 1.5 is clamped to 1.0, NaN is dropped, and a
    // rate of 5.0 is dropped rather than clamped.
    m_handler->setVolume(1.5);
    m_handler->setVolume(qQNaN());
    m_handler->setRate(2.0);
    m_handler->setRate(5.0);
    QCOMPARE(m_store.userVolumes, QList<double>{1.0});
    QCOMPARE(m_store.userSpeeds, QList<double>{2.0});
    QCOMPARE(m_player->volume(), 1.0);
    // The fake store only records, so the speed staying at 1.0 after a request for 2.0 shows that
    // the handler does not set the player itself.
    QCOMPARE(m_player->speed(), 1.0);
}

void AudioHandlerTest::busSeeksSaturate_data()
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<qint64>("us");
    QTest::addColumn<int>("nexts");
    QTest::newRow("offset past every end: the next song") << qint64(200500) << true << max << 1;
    QTest::newRow("offset before every start") << qint64(200500) << true << min << 0;
    // Offsets and positions differ at the edges: an offset past the end moves to the next song,
    // while an absolute position outside the song is ignored.
    QTest::newRow("position past every end: ignored") << qint64(200500) << false << max << 0;
    QTest::newRow("position before every start: ignored") << qint64(200500) << false << min << 0;
    // Half the maximum in milliseconds cannot be written in microseconds. The song stands at about
    // max / 4 ms and the offset adds only max / 1000 ms, so the target is still inside the song
    // and no next is due.
    QTest::newRow("a length beyond microseconds, offset") << max / 2 << true << max << 0;
    QTest::newRow("a length beyond microseconds, position") << max / 2 << false << max << 0;
}

// Any peer of the session bus sends these: a sum or a unit change never overflows.
void AudioHandlerTest::busSeeksSaturate()
{
    QFETCH(qint64, durationMs);
    QFETCH(bool, relative);
    QFETCH(qint64, us);
    QFETCH(int, nexts);
    m_handler->init();
    QCoro::waitFor(m_player->_onUpdateDuration(durationMs));
    // Starting in the middle leaves room in both directions, so neither offset is met by a song
    // already at its edge.
    m_player->setCurrentValue(durationMs / 2);
    if (relative)
        m_taskbar.control->seekBy(us);
    else
        m_taskbar.control->seekTo(us);
    QCOMPARE(m_queue.next, nexts);
    // In the long-song rows the position times 1000 exceeds 64 bits; a wrapped product could show
    // up as a negative position.
    QVERIFY(m_taskbar.control->positionUs() >= 0);
}

WVN_TEST_MAIN(AudioHandlerTest)
#include "audio_handler_test.moc"
