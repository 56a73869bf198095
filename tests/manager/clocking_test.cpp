// test-label: periphery
#include "manager/audio_player.h"
#include "manager/clocking.h"
#include "manager/mpv_engine.h"
#include "quillon/manager/popup.h"
#include "quillon/util/setting_keys/clocking.h"
#include "quillon/util/setting_keys/playback.h"
#include "support/clocking_doubles.h"
#include "support/player_doubles.h"
#include "support/test_support.h"

#include <QScopeGuard>
#include <QSignalSpy>

namespace {

using FakeQueue = FakeClockingQueue;

// Stands in for the user interface. tasks holds the entries shown now, while messages keeps each
// text ever shown, so a test can still read the last message after its entry is gone.
struct RecordingView : IClockingViewPort {
    struct Snack {
        QString title, message;
        // Tests call its onClick themselves to act as the user; a snack bar without a button
        // leaves this empty.
        std::optional<WvnSnackButton_c> button;
    };
    QMap<int, QString> tasks;
    QStringList messages; // every message an entry showed, in order
    QList<Snack> snacks;
    // Ids are not reused within one view, so an old id cannot match a newer entry.
    int nextId = 1;
    int sheets = 0;
    int insertTask(const QString &, const QString &message, std::function<void()>) override
    {
        tasks.insert(nextId, message);
        messages << message;
        return nextId++;
    }
    bool hasTask(int id) const override { return tasks.contains(id); }
    void setTaskMessage(int id, const QString &message) override
    {
        // An id that was already removed would be added again here, so a late update shows up when
        // a test expects tasks to be empty.
        tasks[id] = message;
        messages << message;
    }
    void removeTask(int id) override { tasks.remove(id); }
    void spreadClose() override {}
    void showSnackBar(const QString &title, const QString &message, std::optional<WvnSnackButton_c> button) override
    {
        snacks << Snack{title, message, std::move(button)};
    }
    void showSetClocking() override { ++sheets; }
};

// In milliseconds, the unit that setClock() and the manual clock take in these tests.
constexpr qint64 minute = 60000;

} // namespace

// The sleep timer on a driven clock, over a real player's speed and pause.
class ClockingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void countsDownAndStops();
    void lengths_data();
    void lengths();
    void sleepModeRampsAndRestores_data();
    void sleepModeRampsAndRestores();
    void stopAfterTheSong();
    void newTimerReplacesRunning();

private:
    // Clock::install() gets a plain pointer to it, so cleanup() uninstalls the clock before
    // freeing it.
    std::unique_ptr<ManualClock> m_clock;
    FakeAudioStorePort m_store; // counts the pauses
    std::unique_ptr<WvnAudioPlayer_c> m_player;
    FakeQueue m_queue;
    RecordingView m_view;
    int m_pauses = 0;
};

void ClockingTest::initTestCase()
{
    QVERIFY(QCoro::waitFor(WvnDataBase::initDataBase()));
    // The null output needs no sound device. The options are set before init() builds the first
    // player.
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "yes"}});
}

void ClockingTest::init()
{
    QVERIFY(QCoro::waitFor(WvnDataBase::clearDataBase()));
    // The clock is installed before the player and the timer exist, so time moves for them only
    // when a test calls advance().
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    m_player = std::make_unique<WvnAudioPlayer_c>();
    // The doubles are reset in place: install() below gets their addresses, and these stay the
    // same for all tests.
    m_queue = FakeQueue{};
    m_view = RecordingView{};
    WvnClocking_c::install({m_player.get(), &m_queue, &m_view});
    // pauses are counted where the player's pause starts: the engine's own reports may
    // move the state of a player with nothing loaded at any time
    m_pauses = 0;
    m_store = FakeAudioStorePort{};
    m_store.fade = MyVolumeFadeType_e::Awaly; // as the player does without a store
    m_store.mv = false;
    // Set after the store is replaced, since that assignment would wipe the callback.
    m_store.onPause = [this] { ++m_pauses; };
    m_player->ports().audioStore = &m_store;
}

void ClockingTest::cleanup()
{
    // A test that failed early may leave a timer running. It is cancelled while the player, queue
    // and view are still connected.
    if (auto *c = WvnClocking_c::to())
        c->cancle();
    WvnClocking_c::install({});
    QCoro::waitFor(m_player->dispose());
    m_player.reset();
    // The clock goes last, because the timer and the player's fade run on it.
    Clock::install(nullptr);
    m_clock.reset();
}

void ClockingTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void ClockingTest::countsDownAndStops()
{
    QList<const WvnClocking_c *> seen;
    // The listener gets the new timer when one is set and null when it ends.
    const int listener = WvnClocking_c::instanceChanges().addListener([&](const WvnClocking_c *c) { seen << c; });
    // a failed check returns early: the listener must not outlive `seen`
    const auto unlisten = qScopeGuard([listener] { WvnClocking_c::instanceChanges().removeListener(listener); });
    QVERIFY(WvnClocking_c::setClock(30 * minute, false, false));
    auto *timer = WvnClocking_c::to();
    QVERIFY(timer);
    QCOMPARE(seen, QList<const WvnClocking_c *>{timer});
    // The deadline lies half a minute before the full length, at 29.5 minutes. The tick at 29
    // minutes comes before it and the tick at 30 is past it, so the timer stops on the whole
    // minute.
    QCOMPARE(timer->endTime, m_clock->nowMs() + 29 * minute + 30000);
    QCOMPARE(m_view.snacks.last().message, "30分钟 后停止播放");
    QCOMPARE(m_view.messages.first(), "30分钟 后停止播放");

    m_clock->advance(29 * minute);
    // One message from setting the timer and one from each of the 29 ticks.
    QCOMPARE(m_view.messages.size(), 30);
    QCOMPARE(m_view.messages.at(1), "29分钟 后停止播放");
    QCOMPARE(m_view.messages.last(), "1分钟 后停止播放");
    QCOMPARE(WvnClocking_c::to(), timer);
    QCOMPARE(m_pauses, 0);

    // The 30th tick ends the timer: it pauses the player once, removes the entry and clears the
    // instance before the closing snack bar is checked.
    m_clock->advance(minute);
    QCOMPARE(m_view.messages.last(), "即将停止播放");
    QCOMPARE(m_pauses, 1);
    QCOMPARE(WvnClocking_c::to(), nullptr);
    QCOMPARE(seen.last(), nullptr);
    QVERIFY(m_view.tasks.isEmpty());
    QCOMPARE(m_view.snacks.last().message, "倒计时结束，停止播放");
    // the player's pause fades out on the same clock
    m_clock->advance(2000);
    QCOMPARE(m_clock->pendingTimers(), 0);
}

void ClockingTest::lengths_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("ticksToStop");
    QTest::newRow("one minute") << minute << true << 1;
    QTest::newRow("half an hour") << 30 * minute << true << 30;
    QTest::newRow("an hour") << 60 * minute << true << 60;
    QTest::newRow("90 min") << 90 * minute << true << 90;
    // It ends at the first tick, 60 s after the start, and does not wait for the one at 120 s.
    QTest::newRow("90 s: stops at the tick after the deadline") << qint64(90000) << true << 1;
    QTest::newRow("under a second") << qint64(999) << false << 0;
}

void ClockingTest::lengths()
{
    QFETCH(qint64, length);
    QFETCH(bool, accepted);
    QFETCH(int, ticksToStop);
    // The spy must exist before setClock(), or the toast of a refused length would be missed.
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    QCOMPARE(WvnClocking_c::setClock(length, false, false), accepted);
    if (!accepted) {
        // A refused length gives one toast and leaves neither a timer nor an entry behind.
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), "请选择定时时长");
        QCOMPARE(WvnClocking_c::to(), nullptr);
        QVERIFY(m_view.tasks.isEmpty());
        return;
    }
    // Moves to the tick before the expected last one, where the timer must still exist; one more
    // minute must end it. With ticksToStop 1 this advances by 0.
    m_clock->advance((ticksToStop - 1) * minute);
    QVERIFY(WvnClocking_c::to());
    m_clock->advance(minute);
    QCOMPARE(WvnClocking_c::to(), nullptr);
    // the sheet keeps the length; the timer writes no row
    settleDatabase();
    QCOMPARE(settingRow(WvnSettingKey::ClockingLength), std::nullopt);
}

void ClockingTest::sleepModeRampsAndRestores_data()
{
    QTest::addColumn<double>("userSpeedAt"); // minute at which the user sets 1.1; 0: never
    QTest::newRow("ramp to the end") << 0.0;
    QTest::newRow("user changes the speed") << 20.0;
}

void ClockingTest::sleepModeRampsAndRestores()
{
    QFETCH(double, userSpeedAt);
    // Differs from each speed the ramp uses, so getting it back at the end proves a real restore.
    QCoro::waitFor(m_player->setSpeed(1.25));
    QVERIFY(WvnClocking_c::setClock(60 * minute, false, true));
    // Sleep mode starts from 0.9 whatever the user's speed was.
    QCOMPARE(m_player->speed(), 0.9);
    m_clock->advance(minute);
    // The speed falls from 0.9 towards 0.8 with the share of time left: after 1 of 60 minutes it
    // is 0.8 + 59/60 × 0.1, about 0.8983. The long literal is what 0.9 - 0.8 gives in double
    // arithmetic.
    QCOMPARE(m_player->speed(), 0.8 + 59.0 / 60.0 * 0.09999999999999998);
    double last = m_player->speed();
    // Covers minutes 2 to 59, the last one before the stop. A userSpeedAt of 0 never matches,
    // since m starts at 2.
    for (int m = 2; m < 60; ++m) {
        if (m == int(userSpeedAt))
            QCoro::waitFor(m_player->setSpeed(1.1));
        m_clock->advance(minute);
        if (userSpeedAt > 0 && m >= userSpeedAt) {
            QCOMPARE(m_player->speed(), 1.1); // no further ramping
        } else {
            // Each tick must lower the speed a little without going under 0.8; at minute 59 it is
            // about 0.8017.
            QVERIFY(m_player->speed() < last);
            QVERIFY(m_player->speed() >= 0.8);
            last = m_player->speed();
        }
    }
    m_clock->advance(minute);
    QCOMPARE(WvnClocking_c::to(), nullptr);
    // The old speed comes back only if the user left the ramp alone; a speed chosen during it,
    // here 1.1, stays.
    QCOMPARE(m_player->speed(), userSpeedAt > 0 ? 1.1 : 1.25);
    settleDatabase();
    QCOMPARE(settingRow(WvnSettingKey::PlayerSpeed), std::nullopt); // never saved
}

void ClockingTest::stopAfterTheSong()
{
    QVERIFY(WvnClocking_c::setClock(2 * minute, true, false));
    // With the wait option the end of the countdown does not pause. The timer stops ticking and
    // removes its entry, but stays as the instance and raises the queue's flag until the song ends
    // or the user cancels.
    m_clock->advance(2 * minute);
    auto *waiting = WvnClocking_c::to();
    QVERIFY(waiting);
    QVERIFY(m_queue.flag);
    QVERIFY(!waiting->isTicking());
    QVERIFY(m_view.tasks.isEmpty());
    QCOMPARE(m_pauses, 0); // the song plays out
    const auto snack = m_view.snacks.last();
    QCOMPARE(snack.message, "当前歌曲播放完将停止播放");
    QCOMPARE(snack.button->text, "取消");

    // the song ends: the queue stops instead of moving on
    QVERIFY(WvnClocking_c::stopAtSongEnd());
    QCOMPARE(m_pauses, 1);
    QVERIFY(!m_queue.flag);
    QCOMPARE(WvnClocking_c::to(), nullptr);
    QVERIFY(!WvnClocking_c::stopAtSongEnd()); // the next move goes on as usual

    // "取消" before the song ends: the queue goes on
    m_pauses = 0;
    QVERIFY(WvnClocking_c::setClock(minute, true, false));
    m_clock->advance(minute);
    QVERIFY(m_queue.flag);
    // Clicking does the whole cancel: the flag is lowered and the waiting timer goes, with no
    // pause.
    m_view.snacks.last().button->onClick();
    QVERIFY(!m_queue.flag);
    QCOMPARE(WvnClocking_c::to(), nullptr);
    QCOMPARE(m_pauses, 0);

    // a late click on an old snack bar leaves a timer set since alone
    QVERIFY(WvnClocking_c::setClock(minute, true, false));
    m_clock->advance(minute);
    // Kept as a copy, because setting the next timer shows a snack bar of its own and last() would
    // then be a different one.
    const auto stale = m_view.snacks.last().button;
    QVERIFY(WvnClocking_c::setClock(10 * minute, false, false));
    stale->onClick();
    QVERIFY(WvnClocking_c::to());
    // duration keeps the full length that was asked for, unlike endTime, which is half a minute
    // short.
    QCOMPARE(WvnClocking_c::to()->duration, 10 * minute);
}

void ClockingTest::newTimerReplacesRunning()
{
    QCoro::waitFor(m_player->setSpeed(1.5));
    QVERIFY(WvnClocking_c::setClock(30 * minute, false, true));
    // Five ticks into the ramp the speed is already below 0.9, so the 1.5 checked later must come
    // from undoing it.
    m_clock->advance(5 * minute);
    QVERIFY(WvnClocking_c::setClock(10 * minute, false, false));
    QCOMPARE(m_view.tasks.size(), 1);
    // Only the new countdown may be pending; a tick left over from the old timer would make this
    // 2.
    QCOMPARE(m_clock->pendingTimers(), 1);
    QCOMPARE(m_player->speed(), 1.5); // the old ramp was undone
    QCOMPARE(m_view.tasks.first(), "10分钟 后停止播放");

    // switching sleep mode on and off on the running timer
    WvnClocking_c::setSleepMode(true);
    QCOMPARE(m_player->speed(), 0.9);
    WvnClocking_c::setSleepMode(true); // again: the user's speed stays the saved one
    WvnClocking_c::setSleepMode(false);
    QCOMPARE(m_player->speed(), 1.5);
    WvnClocking_c::setWaitSongComplete(true);
    settleDatabase();
    // Changing either option on the running timer leaves no settings row, just as setting a length
    // does not.
    for (const qint64 key : {WvnSettingKey::ClockingSleepMode, WvnSettingKey::ClockingWaitSongComplete})
        QCOMPARE(settingRow(key), std::nullopt);

    // cancel: no pause, no timer left
    WvnClocking_c::to()->cancle();
    QCOMPARE(WvnClocking_c::to(), nullptr);
    QVERIFY(m_view.tasks.isEmpty());
    QCOMPARE(m_clock->pendingTimers(), 0);
    QCOMPARE(m_pauses, 0);
}

WVN_TEST_MAIN(ClockingTest)
#include "clocking_test.moc"
