// test-label: uikit
#include "quillon/componets/global/progress.h"
#include "support/test_support.h"

#include <QSignalSpy>

namespace {
using Reports = QList<QList<QVariant>>;
// Spans 100 to 500 across and 400 to 440 down, so along a horizontal track x is (px - 100) / 400
// and y is (py - 400) / 40.
const QRectF kTrack(100, 400, 400, 40); // window coordinates

// One recorded emission as QSignalSpy keeps it, with the arguments in the signal's order.
QList<QVariant> report(double x, double y, bool moving)
{
    return {x, y, moving};
}
} // namespace

// Each test builds its own control and drives it with window positions and a hand-moved clock, so
// the 300 ms limit is tested to the millisecond without real waiting.
class ProgressTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fractions_data();
    void fractions();
    void tapReportsMovingThenChanged();
    void dragIsThrottled();
    void releaseEndsTheDragAtOnce();
    void displayOnlyIgnoresPointers();
    void bubble();
    void fillFraction();

private:
    std::unique_ptr<ManualClock> m_clock;
};

void ProgressTest::init()
{
    m_clock = std::make_unique<ManualClock>();
    // In place before a test creates its control, so its timing runs on this clock from the start.
    Clock::install(m_clock.get());
}

void ProgressTest::cleanup()
{
    // Uninstalled before it is freed, so Clock is never left with a dangling pointer.
    Clock::install(nullptr);
    m_clock.reset();
}

void ProgressTest::fractions_data()
{
    // The direction travels as an int, and fractions() casts it back to the enum.
    QTest::addColumn<int>("direction");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // (200 - 100) / 400 and (410 - 400) / 40 both give 0.25.
    QTest::newRow("left to right, a quarter") << int(MyDirection_e::LeftToRight) << QPointF(200, 410) << 0.25 << 0.25;
    QTest::newRow("right to left is not mirrored") << int(MyDirection_e::RightToLeft) << QPointF(200, 410) << 0.25 << 0.25;
    // Unclamped, x would be (20 - 100) / 400 = -0.2; both fractions stay within 0 to 1.
    QTest::newRow("before the start") << int(MyDirection_e::LeftToRight) << QPointF(20, 300) << 0.0 << 0.0;
    QTest::newRow("past the end") << int(MyDirection_e::LeftToRight) << QPointF(900, 900) << 1.0 << 1.0;
    // vertical: against the track's height for x and its width for y
    QTest::newRow("top to bottom") << int(MyDirection_e::TopToBottom) << QPointF(110, 500) << 0.25 << 0.25;
    // x is (110 - 100) / 40 = 0.25. y counts up from the track's top edge: (400 - 300) / 400 =
    // 0.25.
    QTest::newRow("bottom to top measures upwards") << int(MyDirection_e::BottomToTop) << QPointF(110, 300) << 0.25 << 0.25;
    // The pointer is 100 below the top edge, which gives -0.25 and is clamped to 0.
    QTest::newRow("bottom to top below the top") << int(MyDirection_e::BottomToTop) << QPointF(110, 500) << 0.25 << 0.0;
}

void ProgressTest::fractions()
{
    QFETCH(int, direction);
    QFETCH(QPointF, pointer);
    QFETCH(double, x);
    QFETCH(double, y);
    const auto f = MyProgressFractions_c::at(MyDirection_e(direction), pointer, kTrack);
    QCOMPARE(f.x, x);
    QCOMPARE(f.y, y);
}

void ProgressTest::tapReportsMovingThenChanged()
{
    MyProgressControl c;
    // Both signals write to one list, so their order relative to each other is tested too, which
    // two spies would not show.
    QStringList order;
    connect(&c, &MyProgressControl::moving, this, [&](double x, double, bool m) { order << QStringLiteral("moving %1 %2").arg(x).arg(m); });
    connect(&c, &MyProgressControl::changed, this, [&](double x, double, bool m) { order << QStringLiteral("changed %1 %2").arg(x).arg(m); });
    c.tap(QPointF(200, 420), kTrack);
    QCOMPARE(order, QStringList({"moving 0.25 0", "changed 0.25 0"}));
    // a tap leaves the last fractions alone: a drag to the same place still reports
    c.move(QPointF(200, 420), kTrack);
    // Only the moving report is added. The drag's changed report is held back, and as the clock
    // stands still it never gets into this list.
    QCOMPARE(order.size(), 3);
    // a track not laid out yet gives (0, 0)
    order.clear();
    // An empty rectangle has no width or height to divide by, so this case needs its own answer.
    c.tap(QPointF(200, 420), QRectF());
    QCOMPARE(order, QStringList({"moving 0 0", "changed 0 0"}));
}

void ProgressTest::dragIsThrottled()
{
    MyProgressControl c;
    QSignalSpy moving(&c, &MyProgressControl::moving);
    QSignalSpy changed(&c, &MyProgressControl::changed);
    c.move(QPointF(140, 420), kTrack); // 0.1
    m_clock->advance(100);
    c.move(QPointF(180, 420), kTrack); // 0.2
    // Equal fractions are dropped, which is why moving counts three reports for four calls.
    c.move(QPointF(180, 420), kTrack); // the same place: nothing
    m_clock->advance(100);
    c.move(QPointF(220, 420), kTrack); // 0.3
    QCOMPARE(moving.count(), 3);
    QCOMPARE(changed.count(), 0);
    m_clock->advance(100); // 300 ms after the first move: the latest position
    QCOMPARE(changed.count(), 1);
    // One report for three positions: the last, 0.3, wins. 0.5 is (420 - 400) / 40, and true marks
    // a drag still going on.
    QCOMPARE(changed.last(), report(0.3, 0.5, true));
    c.move(QPointF(9000, 420), kTrack); // past the end
    QCOMPARE(moving.last(), report(1.0, 0.5, true));
    // the drag ends; its last position arrives within 300 ms
    m_clock->advance(299);
    // A new 300 ms period began with the move past the end; one millisecond short of it nothing
    // has come yet.
    QCOMPARE(changed.count(), 1);
    m_clock->advance(1);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last(), report(1.0, 0.5, true));
    m_clock->advance(1000);
    // Nothing is held any more, so the passing of time alone repeats no report.
    QCOMPARE(changed.count(), 2);
}

void ProgressTest::releaseEndsTheDragAtOnce()
{
    MyProgressControl c;
    QStringList order;
    connect(&c, &MyProgressControl::changed, this, [&](double x, double, bool m) { order << QStringLiteral("changed %1 %2").arg(x).arg(m); });
    connect(&c, &MyProgressControl::released, this, [&](double x, double) { order << QStringLiteral("released %1").arg(x); });
    // a tap is no drag: letting go reports nothing more
    c.tap(QPointF(140, 420), kTrack);
    c.release(QPointF(140, 420), kTrack);
    QCOMPARE(order, QStringList({"changed 0.1 0"}));
    order.clear();
    c.move(QPointF(180, 420), kTrack);
    m_clock->advance(100);
    // Only 100 ms into the period, so this position is still held back when the release comes.
    c.move(QPointF(220, 420), kTrack);
    // the held position comes now, then where it ended, and nothing later
    c.release(QPointF(220, 420), kTrack);
    // The held report goes out first, still marked as moving, so a listener has the final value
    // before it hears of the release.
    QCOMPARE(order, QStringList({"changed 0.3 1", "released 0.3"}));
    m_clock->advance(1000);
    // The release also ended the pending period; otherwise 0.3 would be reported again here.
    QCOMPARE(order.size(), 2);
}

void ProgressTest::displayOnlyIgnoresPointers()
{
    MyProgressControl c;
    c.setInteractive(false);
    // The bubble is asked for, so its absence below can only come from the control not being
    // interactive.
    c.setShowPosition(true);
    QSignalSpy moving(&c, &MyProgressControl::moving);
    QSignalSpy changed(&c, &MyProgressControl::changed);
    c.tap(QPointF(200, 420), kTrack);
    c.move(QPointF(300, 420), kTrack);
    c.hover(QPointF(300, 420), kTrack);
    // Well over 300 ms, so a report that was merely held back would show up.
    m_clock->advance(1000);
    QCOMPARE(moving.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!c.bubbleVisible());
}

void ProgressTest::bubble()
{
    MyProgressControl c;
    c.hover(QPointF(300, 420), kTrack);
    QVERIFY(!c.bubbleVisible()); // no bubble unless asked for
    c.setShowPosition(true);
    QSignalSpy moving(&c, &MyProgressControl::moving);
    c.hover(QPointF(300, 420), kTrack);
    QVERIFY(c.bubbleVisible());
    // (300 - 100) / 400 = 0.5. Hovering stores the fraction and the pointer for the bubble
    // although it emits nothing.
    QCOMPARE(c.lastX(), 0.5);
    QCOMPARE(c.pointer(), QPointF(300, 420));
    QCOMPARE(moving.count(), 0); // hovering reports nothing
    c.hideBubble();
    QVERIFY(!c.bubbleVisible());
    c.move(QPointF(400, 420), kTrack); // a drag shows it too
    QVERIFY(c.bubbleVisible());
    // above the track, or below it when the track is near the window's top
    QCOMPARE(MyProgressControl::bubbleTop(400, 0.5), 355.0);
    // Above, the bubble's top is 45 higher than the track at this factor, as in 400 - 45 = 355.
    // Here that would leave 5, so it goes below, at 50 + 100 = 150. From 55 there is 10 left,
    // which is enough to stay above.
    QCOMPARE(MyProgressControl::bubbleTop(50, 0.5), 150.0);
    QCOMPARE(MyProgressControl::bubbleTop(55, 0.5), 10.0);
}

void ProgressTest::fillFraction()
{
    QCOMPARE(MyProgressBar_c::fraction(1.5), 1.0);
    QCOMPARE(MyProgressBar_c::fraction(-0.2), 0.0);
    QCOMPARE(MyProgressBar_c::fraction(0.4), 0.4);
    // NaN compares false with everything, so an ordinary clamp could let it through; it has to
    // count as an empty bar.
    QCOMPARE(MyProgressBar_c::fraction(std::nan("")), 0.0);
}

WVN_TEST_MAIN(ProgressTest)
#include "progress_test.moc"
