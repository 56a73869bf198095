// test-label: shell
// The sleep timer's sheet and its view side over the real timer on a driven clock:
// the stored rows and the switches, the quick choices, the picked length, the running
// line, and the panel entry and snack bars in the message store and popup service.
#include "app/nowplaying/clocking_view.h"
#include "database/manager/database.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/setting_keys/clocking.h"
#include "store/shell/msg_store.h"
#include "support/clocking_doubles.h"
#include "support/player_doubles.h"
#include "support/test_support.h"

#include <QSignalSpy>

namespace {

using FakeQueue = FakeClockingQueue;

// Runs the sleep timer, its sheet and its view together, with time moved by hand through
// ManualClock. A choice in the sheet starts the process-wide timer in WvnClocking_c, which reports
// to the installed view and queue; the tests then read the result from the sheet, the message
// store, the popup signals and the settings rows. Setup therefore installs the clock and message
// store before the timer's ports, and cleanup cancels the timer before taking them away. Timer
// values are in milliseconds, hence this constant, while the sheet and the stored length use
// seconds.
constexpr qint64 minute = 60000;

// Reads the messages through the bar pointers carried by the signal, so the bars must still exist
// when this is called.
QStringList snackMessages(const QList<QList<QVariant>> &queued)
{
    QStringList out;
    for (const auto &args : queued)
        out << args.first().value<MySnackBar *>()->message();
    return out;
}

} // namespace

class ClockingSheetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void storedRowsSetTheSheet_data();
    void storedRowsSetTheSheet();
    void choicesStartTheTimerAndCloseTheSheet();
    void chosenLengthIsKept_data();
    void chosenLengthIsKept();
    void runningLineCountsAndCancels();
    void switchesReachTheRunningTimer();

private:
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<MsgStore> m_msgs;
    // The timer is given this object's address, so init() resets it by assignment and the address
    // stays valid.
    FakeQueue m_queue;
};

void ClockingSheetTest::initTestCase()
{
    QVERIFY(QCoro::waitFor(WvnDataBase::initDataBase()));
}

void ClockingSheetTest::init()
{
    // Rows written by the previous test would otherwise set the switches and add a quick choice
    // here.
    QVERIFY(QCoro::waitFor(WvnDataBase::clearDataBase()));
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    m_msgs = std::make_unique<MsgStore>();
    m_msgs->buildInstance();
    m_queue = FakeQueue{};
    WvnClocking_c::install({nullptr, &m_queue, &WvnClockingView::get()});
}

void ClockingSheetTest::cleanup()
{
    // Cancelled first, while the view, the message store and the clock it works with are still
    // there.
    if (auto *c = WvnClocking_c::to())
        c->cancle();
    WvnClocking_c::install({});
    MySheets::get().resetForTests();
    MyPopup::get().resetForTests();
    m_msgs.reset();
    // Uninstalled before the clock is destroyed, so Clock never holds a dangling pointer.
    Clock::install(nullptr);
    m_clock.reset();
}

void ClockingSheetTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void ClockingSheetTest::storedRowsSetTheSheet_data()
{
    QTest::addColumn<QString>("length"); // 1400002; empty: none
    QTest::addColumn<QString>("wait");   // 1400003
    QTest::addColumn<QString>("sleep");  // 1400004
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<bool>("waitOn");
    QTest::addColumn<bool>("sleepOn");
    const QStringList two{"1 小时", "30分钟"};
    QTest::newRow("nothing stored") << "" << "" << "" << two << false << false;
    // 5400 s is neither of the two fixed choices, so it appears as a third, 1 hour 30 minutes.
    QTest::newRow("90 min, wait") << "5400" << "true" << "false" << (two + QStringList{"1小时30分钟"}) << true << false;
    // A length of zero, like the text in the next row, adds no choice, and the switches are still
    // read.
    QTest::newRow("zero length, sleep") << "0" << "" << "true" << two << false << true;
    QTest::newRow("not a number") << "abc" << "false" << "true" << two << false << true;
}

void ClockingSheetTest::storedRowsSetTheSheet()
{
    QFETCH(QString, length);
    QFETCH(QString, wait);
    QFETCH(QString, sleep);
    const QList<std::pair<qint64, QString>> rows{{WvnSettingKey::ClockingLength, length},
        {WvnSettingKey::ClockingWaitSongComplete, wait}, {WvnSettingKey::ClockingSleepMode, sleep}};
    // An empty value means no row at all, which is a different case from a row holding "false".
    for (const auto &[key, value] : rows)
        if (!value.isEmpty())
            QVERIFY(QCoro::waitFor(WvnDataBase::setSingle(value, key)));

    WvnClockingSheet sheet;
    // The two fixed choices are there before anything is read.
    QCOMPARE(sheet.quickChoices().size(), 2);
    sheet.start();
    sheet.start(); // one read
    QTRY_VERIFY(sheet.rowsRead());
    QStringList texts;
    for (const QVariant &c : sheet.quickChoices())
        texts << c.toMap().value("text").toString();
    QTEST(texts, "choices");
    // the switches move 100 ms after the read, and nothing is written
    QVERIFY(!sheet.waitSongComplete() && !sheet.sleepMode());
    // One millisecond short of the delay: the switches must still be off, and the next step of 1
    // ms moves them.
    m_clock->advance(99);
    QVERIFY(!sheet.waitSongComplete() && !sheet.sleepMode());
    m_clock->advance(1);
    QTEST(sheet.waitSongComplete(), "waitOn");
    QTEST(sheet.sleepMode(), "sleepOn");
    settleDatabase();
    // Moving the switches from stored values must not write them back; a row that was missing must
    // still be missing, which reads as an empty string here.
    for (const auto &[key, value] : rows)
        QCOMPARE(settingRow(key).value_or(QString()), value);
}

void ClockingSheetTest::choicesStartTheTimerAndCloseTheSheet()
{
    MySheets::get().setOverlayReady(true);
    WvnClockingView::get().showSetClocking();
    MySheet *open = MySheets::get().top();
    QVERIFY(open);
    QCOMPARE(open->title(), QStringLiteral("定时停止播放"));
    QCOMPARE(open->content(), WvnClockingView::sheetUrl());

    // A separate object from the content of the sheet opened above. Both work on the same sheet
    // manager and timer, so a choice made here closes the open sheet.
    WvnClockingSheet sheet;
    QSignalSpy done(&sheet, &WvnClockingSheet::done);
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    // "确 定" with nothing picked: the toast, and the sheet stays
    QVERIFY(!sheet.confirm());
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first().first().toString(), QStringLiteral("请选择定时时长"));
    QCOMPARE(MySheets::get().top(), open);
    QVERIFY(!WvnClocking_c::to());

    // a quick choice keeps row 1400002
    QVERIFY(sheet.choose(1800));
    QCOMPARE(done.size(), 1);
    QVERIFY(MySheets::get().sheets().isEmpty());
    // 1800 s chosen is 1800000 ms in the timer.
    QCOMPARE(WvnClocking_c::to()->duration, 30 * minute);
    settleDatabase();
    // A fixed choice is offered anyway, so it is not stored as the user's own length.
    QVERIFY(!settingRow(WvnSettingKey::ClockingLength));
    QCOMPARE(m_msgs->count(), 1);

    // a picked length replaces the timer, is stored, and shows in the next sheet
    sheet.pick(2 * 3600 + 5 * 60);
    QCOMPARE(sheet.pickedSeconds(), 7500);
    QVERIFY(sheet.confirm());
    QCOMPARE(WvnClocking_c::to()->duration, 125 * minute);
    // Still one entry: the new timer takes the place of the old one in the panel.
    QCOMPARE(m_msgs->count(), 1);
    QCOMPARE(m_msgs->itemList().first().toMap().value("msg").toString(), QStringLiteral("2小时5分钟 后停止播放"));
    settleDatabase();
    QCOMPARE(settingRow(WvnSettingKey::ClockingLength), QStringLiteral("7500"));
    WvnClockingSheet next;
    next.start();
    QTRY_VERIFY(next.rowsRead());
    QCOMPARE(next.quickChoices().last().toMap().value("seconds").toLongLong(), 7500);
}

void ClockingSheetTest::chosenLengthIsKept_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("row"); // 1400002 afterwards; empty: none
    // Any accepted length other than the two fixed ones is stored in seconds, a single minute
    // included.
    QTest::newRow("one minute") << 60 << "60";
    QTest::newRow("90 s") << 90 << "90";
    QTest::newRow("half an hour") << 1800 << "";
    QTest::newRow("an hour") << 3600 << "";
    QTest::newRow("90 min") << 5400 << "5400";
    // Zero is turned down by choose(), and nothing is written.
    QTest::newRow("refused") << 0 << "";
}

void ClockingSheetTest::chosenLengthIsKept()
{
    QFETCH(int, seconds);
    WvnClockingSheet sheet;
    QCOMPARE(sheet.choose(seconds), seconds > 0);
    settleDatabase();
    // A missing row turns into an empty string, which matches the empty cells in the table.
    QTEST(settingRow(WvnSettingKey::ClockingLength).value_or(QString()), "row");
}

void ClockingSheetTest::runningLineCountsAndCancels()
{
    QSignalSpy snacks(&MyPopup::get(), &MyPopup::snackBarQueued);
    WvnClockingSheet sheet;
    QVERIFY(!sheet.running());
    QVERIFY(sheet.runningText().isEmpty());
    QSignalSpy changed(&sheet, &WvnClockingSheet::changed);
    QVERIFY(sheet.choose(2 * 60));
    QVERIFY(sheet.running());
    QCOMPARE(sheet.runningText(), QStringLiteral("已有定时: 剩2分钟 "));
    QCOMPARE(snackMessages(snacks), QStringList{"2分钟 后停止播放"});

    const int before = changed.size();
    m_clock->advance(minute);
    // Compared with the count before the minute passed, because the number of signals per minute
    // is not fixed by this test.
    QVERIFY(changed.size() > before);
    QCOMPARE(sheet.runningText(), QStringLiteral("已有定时: 剩1分钟 "));
    QCOMPARE(m_msgs->itemList().first().toMap().value("msg").toString(), QStringLiteral("1分钟 后停止播放"));
    // the panel entry cleared by the user: the line still counts
    m_msgs->remove(m_msgs->itemList().first().toMap().value("id").toInt());
    // Set directly to 30 s in milliseconds: below a full minute the line says that it is about to
    // stop instead of showing 0 minutes.
    WvnClocking_c::to()->remaining = 30000;
    QCOMPARE(sheet.runningText(), QStringLiteral("已有定时: 即将停止 "));

    sheet.cancelRunning();
    QVERIFY(!sheet.running());
    QCOMPARE(m_msgs->count(), 0);
    // A cancelled timer must leave nothing waiting on the clock, or a later advance would still
    // fire it.
    QCOMPARE(m_clock->pendingTimers(), 0);
    sheet.cancelRunning(); // nothing runs: nothing happens
}

// With the wait switch on, reaching the deadline does not end the timer: it sets the queue's flag,
// lets the song play out and offers a way to cancel. Turning the switch off in that state stops at
// once.
void ClockingSheetTest::switchesReachTheRunningTimer()
{
    WvnClockingSheet sheet;
    QVERIFY(sheet.choose(60));
    sheet.setWaitSongComplete(true);
    QVERIFY(WvnClocking_c::to()->waitSongComplete);
    sheet.setSleepMode(true);
    QVERIFY(WvnClocking_c::to()->sleepMode);

    // the deadline passes while the song plays out: the snack bar offers "取消"
    QSignalSpy snacks(&MyPopup::get(), &MyPopup::snackBarQueued);
    // The whole 60 s pass in one step, so this lands exactly on the deadline.
    m_clock->advance(minute);
    QVERIFY(m_queue.flag);
    QVERIFY(WvnClocking_c::to());
    // The countdown entry leaves the panel at the deadline even though the timer itself still
    // exists.
    QCOMPARE(m_msgs->count(), 0);
    QCOMPARE(snackMessages(snacks).last(), QStringLiteral("当前歌曲播放完将停止播放"));
    QCOMPARE(snacks.last().first().value<MySnackBar *>()->buttonText(), QStringLiteral("取消"));

    // turned off then: stops at once, the flag stays
    sheet.setWaitSongComplete(false);
    QVERIFY(!sheet.waitSongComplete());
    QVERIFY(m_queue.flag);
    QCOMPARE(snackMessages(snacks).last(), QStringLiteral("倒计时结束，停止播放"));
    settleDatabase();
    // Changes made through the setters are stored, unlike the moves that follow a read of the
    // rows.
    QCOMPARE(settingRow(WvnSettingKey::ClockingWaitSongComplete), QStringLiteral("false"));
    QCOMPARE(settingRow(WvnSettingKey::ClockingSleepMode), QStringLiteral("true"));
}

WVN_TEST_MAIN(ClockingSheetTest)
#include "clocking_sheet_test.moc"
