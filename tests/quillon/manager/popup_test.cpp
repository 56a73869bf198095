// test-label: uikit
#include "quillon/manager/popup.h"
#include "quillon/store/theme_store_base.h"
#include "support/popup_double.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <stdexcept>

using Slot = MyPopup::Slot;

// Checks the life of the popups: one slot shared by toast, loading and success boxes, and a queue
// of snack bars shown one at a time. Timing runs on a ManualClock, so nothing happens until a test
// advances it, and the checks can sit one millisecond before and after a deadline. MyPopup is a
// singleton, so init and cleanup both reset it. A box in the slot goes from shown to closing to
// empty, and a snack bar from requested to shown to closing to gone.
class PopupTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void toastLivesThreeSeconds();
    void emptyToastLeavesTheSlot();
    void toastReplacesLoading();
    void successLivesTwoSeconds();
    void delayedCloseTakesWhateverIsThere();
    void loadingFutureClosesLater();
    void loadingFutureFailureClosesAndPassesOn();
    void snackBarsOneAfterAnother();
    void snackBarCloseAndButton();
    void styleOfTheMomentStays();
    void scriptedDoubleRecords();

private:
    std::unique_ptr<ManualClock> m_clock;
};

void PopupTest::init()
{
    // The clock is installed before the reset, so the popup manager starts each test on manual
    // time.
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    MyPopup::get().resetForTests();
}

void PopupTest::cleanup()
{
    // The manager is reset while the clock still exists. The clock is installed as a raw pointer,
    // so it is uninstalled before the object is destroyed.
    MyPopup::get().resetForTests();
    Clock::install(nullptr);
    m_clock.reset();
}

void PopupTest::toastLivesThreeSeconds()
{
    MyPopup &p = MyPopup::get();
    MyPopup::showSWinToast(QStringLiteral("网络错误"));
    QCOMPARE(p.slot(), Slot::Toast);
    QCOMPARE(p.slotText(), QStringLiteral("网络错误"));
    // The limit is 3000 ms: at 2999 the toast is still up, and one more millisecond starts its
    // closing.
    m_clock->advance(2999);
    QVERIFY(!p.slotClosing());
    m_clock->advance(1);
    QVERIFY(p.slotClosing()); // the closing animation, then empty
    m_clock->advance(p.slotStyle().animationMs);
    QCOMPARE(p.slot(), Slot::Empty);
}

void PopupTest::emptyToastLeavesTheSlot()
{
    MyPopup &p = MyPopup::get();
    MyPopup::showEasyLoading(QStringLiteral("正在加载..."));
    // The unchanged serial shows that the box was left alone, not replaced by an equal one.
    const int serial = p.slotSerial();
    MyPopup::showSWinToast(QString());
    QCOMPARE(p.slot(), Slot::Loading);
    QCOMPARE(p.slotSerial(), serial);
    m_clock->advance(10000);
    QCOMPARE(p.slot(), Slot::Loading); // a loading box has no timer
}

void PopupTest::toastReplacesLoading()
{
    MyPopup &p = MyPopup::get();
    MyPopup::showEasyLoading(QStringLiteral("正在加载..."));
    MyPopup::showSWinToast(QStringLiteral("已取消"));
    QCOMPARE(p.slot(), Slot::Toast); // at once, no closing animation of the box
    QVERIFY(!p.slotClosing());
    // 3000 ms of showing plus 300 ms of closing animation.
    m_clock->advance(3000 + 300);
    QCOMPARE(p.slot(), Slot::Empty);
    // the loading's owner closes afterwards: nothing to close
    QSignalSpy changed(&p, &MyPopup::slotChanged);
    MyPopup::closeEasy();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(p.slot(), Slot::Empty);
}

void PopupTest::successLivesTwoSeconds()
{
    MyPopup &p = MyPopup::get();
    MyPopup::showEasySuccess(QStringLiteral("保存成功"));
    QCOMPARE(p.slot(), Slot::Success);
    m_clock->advance(2000 + 300);
    QCOMPARE(p.slot(), Slot::Empty);
    // a newer toast cancels an older timer: it lives its own 3 s
    MyPopup::showSWinToast(QStringLiteral("一"));
    // The first toast's timer would fire at 3000 ms. At 4000 ms the second toast has lived 2000 ms
    // of its own 3000, so it must still be open.
    m_clock->advance(2000);
    MyPopup::showSWinToast(QStringLiteral("二"));
    m_clock->advance(2000);
    QCOMPARE(p.slotText(), QStringLiteral("二"));
    QVERIFY(!p.slotClosing());
}

void PopupTest::delayedCloseTakesWhateverIsThere()
{
    MyPopup &p = MyPopup::get();
    MyPopup::showEasyLoading(QStringLiteral("旧的"));
    // The delayed close belongs to the slot, not to the box present now. The new box arrives at
    // 200 ms and is closed at 500 ms, after living for 300 ms.
    MyPopup::closeEasy(500);
    m_clock->advance(200);
    MyPopup::showEasyLoading(QStringLiteral("新的"));
    m_clock->advance(300);
    QVERIFY(p.slotClosing()); // the newer box goes
    QCOMPARE(p.slotText(), QStringLiteral("新的"));
    m_clock->advance(300);
    QCOMPARE(p.slot(), Slot::Empty);
}

void PopupTest::loadingFutureClosesLater()
{
    MyPopup &p = MyPopup::get();
    int result = 0;
    auto operation = []() -> QCoro::Task<int> {
        co_await Clock::sleep(std::chrono::milliseconds(1000));
        co_return 42;
    };
    // The lambda is kept in a variable because its coroutine reads the captures through the
    // closure object, which must outlive the suspended task.
    auto caller = [&]() -> QCoro::Task<> {
        result = co_await MyPopup::showLoadingFuture(operation());
    };
    // A QCoro task starts running when it is called, so the loading box is up before the clock
    // moves.
    QCoro::Task<> t = caller();
    QCOMPARE(p.slot(), Slot::Loading);
    QCOMPARE(p.slotText(), QStringLiteral("正在加载..."));
    m_clock->advance(1000);
    // The caller gets the result when the operation ends; the close 500 ms later does not hold it
    // up.
    QCOMPARE(result, 42); // at once
    QCOMPARE(p.slot(), Slot::Loading);
    MyPopup::showSWinToast(QStringLiteral("完成")); // shown in the 500 ms: closed with it
    m_clock->advance(500);
    QVERIFY(p.slotClosing());
    QCOMPARE(p.slot(), Slot::Toast);
}

void PopupTest::loadingFutureFailureClosesAndPassesOn()
{
    MyPopup &p = MyPopup::get();
    bool caught = false;
    auto operation = []() -> QCoro::Task<bool> {
        co_await Clock::sleep(std::chrono::milliseconds(100));
        throw std::runtime_error("lost");
    };
    auto caller = [&]() -> QCoro::Task<> {
        try {
            co_await MyPopup::showLoadingFuture(operation(), QStringLiteral("正在检查更新..."));
        } catch (const std::runtime_error &) {
            caught = true;
        }
    };
    QCoro::Task<> t = caller();
    QCOMPARE(p.slotText(), QStringLiteral("正在检查更新..."));
    m_clock->advance(100);
    // The exception reaches the caller at 100 ms, while the box is still waiting for its delayed
    // close.
    QVERIFY(caught);
    // 500 ms until the close plus 300 ms of animation.
    m_clock->advance(500 + 300);
    QCOMPARE(p.slot(), Slot::Empty); // the box does not stay up for good
}

void PopupTest::snackBarsOneAfterAnother()
{
    MyPopup &p = MyPopup::get();
    MySnackBarOptions quick;
    quick.durationMs = 1500;
    const MySnackBarHandle first = MyPopup::showSnackBar(QStringLiteral("已添加"), QString(), quick);
    const MySnackBarHandle second = MyPopup::showSnackBar(QStringLiteral("第二条"), QStringLiteral("说明"));
    QCOMPARE(p.snackBar(), first.bar());
    // The bar on screen is not counted, so two requests leave one in the queue.
    QCOMPARE(p.queuedSnackBars(), 1);
    QCOMPARE(second.bar()->state(), MySnackBar::State::Requested);
    QVERIFY(first.bar()->message().isEmpty()); // the title alone
    // slide in 1 s, stay 1.5 s, slide out 1 s
    m_clock->advance(2500);
    QCOMPARE(first.bar()->state(), MySnackBar::State::Closing);
    QVERIFY(!first.isGone());
    m_clock->advance(1000);
    QVERIFY(first.isGone());
    QCOMPARE(p.snackBar(), second.bar());
    // the second one's duration (3 s) starts only now
    m_clock->advance(1000 + 2999);
    QCOMPARE(second.bar()->state(), MySnackBar::State::Shown);
    m_clock->advance(1);
    QCOMPARE(second.bar()->state(), MySnackBar::State::Closing);
    m_clock->advance(1000);
    QVERIFY(second.isGone());
    QCOMPARE(p.snackBar(), nullptr);
}

void PopupTest::snackBarCloseAndButton()
{
    MyPopup &p = MyPopup::get();
    int ran = 0;
    bool cancelled = false;
    MySnackBarHandle handle;
    MySnackBarOptions o;
    o.durationMs = 5000;
    o.buttonText = QStringLiteral("取消");
    // The action captures the handle by reference because the handle is assigned further down,
    // once the bar exists. It runs on a press, after that assignment.
    o.onButton = [&] {
        cancelled = true;
        handle.close();
    };
    handle = MyPopup::showSnackBar(QStringLiteral("5 秒后暂停"), QString(), o);
    // the automated task's pattern: act when the bar has gone, unless cancelled
    auto task = [&]() -> QCoro::Task<> {
        // The task runs up to here at once and resumes when the bar has slid out, so the flag is
        // already set when it is read.
        co_await handle.whenGone();
        if (!cancelled)
            ++ran;
    };
    QCoro::Task<> t = task();
    const MySnackBarHandle waiting = MyPopup::showSnackBar(QStringLiteral("排队中"), QString());
    // 1000 ms of sliding in and 200 ms of the 5000 ms stay, so the press and not the timer closes
    // the bar.
    m_clock->advance(1200);
    handle.bar()->pressButton();
    QCOMPARE(handle.bar()->state(), MySnackBar::State::Closing);
    m_clock->advance(1000);
    QVERIFY(handle.isGone());
    QVERIFY(t.isReady());
    QCOMPARE(ran, 0);
    // a bar closed while it waits never shows
    QCOMPARE(p.snackBar(), waiting.bar());
    // This bar stands behind the waiting one. Closing it takes it out of the queue at once, with
    // no slide out to wait for.
    const MySnackBarHandle third = MyPopup::showSnackBar(QStringLiteral("第三条"), QString());
    third.close();
    QVERIFY(third.isGone());
    QCOMPARE(p.queuedSnackBars(), 0);
    // pressing a bar without button does nothing
    waiting.bar()->pressButton();
    // No time has passed since this bar's turn came, so Shown covers the slide in as well.
    QCOMPARE(waiting.bar()->state(), MySnackBar::State::Shown);
}

void PopupTest::styleOfTheMomentStays()
{
    MyThemeStoreBase store(false);
    MyGlobalStoreBase::setTheme_s(&store);
    MyPopup &p = MyPopup::get();
    // The task must be finished on return, because the next toast takes the style set by this
    // change.
    QVERIFY(store.setIndex(MyThemeIndex_e::tavrinLight, false).isReady()); // calls setStyle
    MyPopup::showSWinToast(QStringLiteral("亮"));
    QCOMPARE(p.slotStyle().boxColor, QColor(Qt::white));
    QVERIFY(store.setIndex(MyThemeIndex_e::tavrinNight, false).isReady());
    QCOMPARE(p.slotStyle().boxColor, QColor(Qt::white)); // the toast on screen keeps its look
    // The style is taken when a popup is shown, so this new toast is the first to get the night
    // colours.
    MyPopup::showSWinToast(QStringLiteral("暗"));
    QCOMPARE(p.slotStyle().boxColor, QColor::fromRgba(0xE6000000));
    QCOMPARE(p.slotStyle().iconColor, QColor(Qt::white));
    // The store is a local object registered globally, so the registration is cleared before it is
    // destroyed.
    MyGlobalStoreBase::resetForTests();
}

void PopupTest::scriptedDoubleRecords()
{
    ScriptedPopup popup;
    // The answer is scripted before the bar is shown. The button action then runs without any
    // clock step, as the undone check shows.
    popup.pressSnackButtonOf(QStringLiteral("撤销"));
    bool undone = false;
    MySnackBarOptions o;
    o.buttonText = QStringLiteral("撤销");
    o.onButton = [&] { undone = true; };
    MyPopup::showSWinToast(QStringLiteral("已删除"));
    MyPopup::showSnackBar(QStringLiteral("已删除 3 首"), QString(), o);
    MyPopup::showEasyLoading(QStringLiteral("正在加载..."));
    QVERIFY(undone);
    // The double keeps one list across the popup types, in the order of the calls and with the
    // type as prefix.
    QCOMPARE(popup.shown(),
        QStringList({QStringLiteral("toast:已删除"), QStringLiteral("snack:已删除 3 首"),
            QStringLiteral("loading:正在加载...")}));
    QCOMPARE(popup.toasts(), QStringList {QStringLiteral("已删除")});
}

WVN_TEST_MAIN(PopupTest)
#include "popup_test.moc"
