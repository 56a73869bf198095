// test-label: nowplaying
// The now-playing page's state: the sub-page index wrapping by layout, the key table
// (the first held key wins), drag to dismiss, hidden controls on the clock, the bars
// by immersion, the cover's geometry and swipe rule, the mini lyric's pair line.
#include "app/nowplaying/music_warp.h"
#include "app/nowplaying/music_warp_chrome.h"
#include "entity/lyric_entity.h"
#include "support/test_support.h"

#include <QQuickWindow>
#include <QSignalSpy>

// Checks the now-playing page's logic without showing a scene. Rules that depend on their
// arguments alone, such as page wrapping, drag limits and bar heights, are called as static
// functions with fixed numbers, many of them from a _data table. State that lives over time goes
// through a MusicWarp on empty stores, or a bare MusicWarpChrome, and is read back after each
// step. The timing tests install a ManualClock in the shared Clock before they create the page,
// move it by hand and take it out at the end, so they wait for no real time.
Q_DECLARE_METATYPE(MusicWarpKey_e)

class MusicWarpTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order they are declared. A slot ending in _data is not a
    // test itself: it fills the table whose rows are fed one by one to the slot of the same name.
    void indexWrapsByLayout_data();
    void indexWrapsByLayout();
    void firstHeldKeyWins_data();
    void firstHeldKeyWins();
    void heldKeysFollowPressAndRelease();
    void dismiss_data();
    void dismiss();
    void dragStopsAtSevenPercentUp();
    void revealRestartsCountdownAtMostEveryHalfSecond();
    void restingPointerLetsTheControlsHide();
    void hidingIsAtOnce();
    void pausedKeepsTheControlsShown();
    void ctrlBarHeight_data();
    void ctrlBarHeight();
    void immersionMenuDropsHideOnlyWhenInIt();
    void coverGeometry();
    void swipeRuleAndMiniLyricVisibility();
    void miniLineTakesItsPair_data();
    void miniLineTakesItsPair();
    void faces();
    void offsetText();
    void removalOrderIsLastFirstAndOnce();
    void pagerMovesOnlyWhenAsked();
};

// The column layout wraps over the indexes 0 to 3 and the row layout over 0 to 2, so the same step
// back from 0 ends on 3 in one and on 2 in the other.
void MusicWarpTest::indexWrapsByLayout_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("column");
    QTest::addColumn<int>("expected");
    QTest::newRow("column: last to first") << 3 << 1 << true << 0;
    QTest::newRow("column: first back to 3") << 0 << -1 << true << 3;
    QTest::newRow("row: first back to 2") << 0 << -1 << false << 2;
    QTest::newRow("row: 2 on to 0") << 2 << 1 << false << 0;
    // Index 3 exists in the column layout only and can be left over after a change of layout. A
    // step on from it gives 4, which wraps over three pages to 1.
    QTest::newRow("row: a column index 3 on") << 3 << 1 << false << 1;
    QTest::newRow("column: middle") << 1 << 1 << true << 2;
}

void MusicWarpTest::indexWrapsByLayout()
{
    QFETCH(int, index);
    QFETCH(int, step);
    QFETCH(bool, column);
    QFETCH(int, expected);
    QCOMPARE(MusicWarpPager::wrapIndex(index, step, column), expected);
}

// Rows with two held keys fix the priority between them: Left goes before Space, Space before Up,
// Escape before F12. Control changes what Left and Right do, and the video flag decides whether
// Enter does anything.
void MusicWarpTest::firstHeldKeyWins_data()
{
    QTest::addColumn<QList<int>>("held");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("video");
    QTest::addColumn<MusicWarpKey_e>("expected");
    QTest::newRow("left seeks back") << QList<int>{Qt::Key_Left} << false << false << MusicWarpKey_e::SeekBack;
    QTest::newRow("ctrl left: page") << QList<int>{Qt::Key_Left} << true << false << MusicWarpKey_e::PagePrev;
    QTest::newRow("ctrl right: page") << QList<int>{Qt::Key_Right} << true << false << MusicWarpKey_e::PageNext;
    QTest::newRow("left held, space pressed") << QList<int>{Qt::Key_Space, Qt::Key_Left} << false << false
                                              << MusicWarpKey_e::SeekBack;
    QTest::newRow("space over up") << QList<int>{Qt::Key_Up, Qt::Key_Space} << false << false
                                   << MusicWarpKey_e::PlayOrPause;
    QTest::newRow("up") << QList<int>{Qt::Key_Up} << false << false << MusicWarpKey_e::PrevSong;
    QTest::newRow("down") << QList<int>{Qt::Key_Down} << false << false << MusicWarpKey_e::NextSong;
    QTest::newRow("f11") << QList<int>{Qt::Key_F11} << false << false << MusicWarpKey_e::ShiftImmersion;
    QTest::newRow("escape over f12") << QList<int>{Qt::Key_F12, Qt::Key_Escape} << false << false
                                     << MusicWarpKey_e::Back;
    QTest::newRow("f12") << QList<int>{Qt::Key_F12} << false << false << MusicWarpKey_e::SwitchTheme;
    QTest::newRow("enter on a photo") << QList<int>{Qt::Key_Return} << false << false << MusicWarpKey_e::None;
    QTest::newRow("enter on a video") << QList<int>{Qt::Key_Enter} << false << true
                                      << MusicWarpKey_e::FullScreenVideo;
    QTest::newRow("a letter") << QList<int>{Qt::Key_A} << false << false << MusicWarpKey_e::None;
}

void MusicWarpTest::firstHeldKeyWins()
{
    QFETCH(QList<int>, held);
    QFETCH(bool, control);
    QFETCH(bool, video);
    QFETCH(MusicWarpKey_e, expected);
    // Turning the list into a set drops its order, so the winner comes from the key table's own
    // priority and not from which key went down first.
    QCOMPARE(MusicWarpKeys::keyAction(QSet<int>(held.begin(), held.end()), control, video), expected);
}

// Sends key events straight to a window the key handler is attached to and follows the held set
// through press, auto-repeat, release, loss of focus and detaching. The window is declared before
// the page, so it is still alive when the page is destroyed.
void MusicWarpTest::heldKeysFollowPressAndRelease()
{
    QQuickWindow window;
    MusicWarp warp{AppStores()};
    warp.keys()->attachWindow(&window);
    // The last event argument marks an auto-repeat. sendEvent delivers before it returns, so the
    // held set can be read on the next line without an event loop.
    const auto send = [&window](QEvent::Type type, int key, bool repeat = false) {
        QKeyEvent e(type, key, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(&window, &e);
    };
    send(QEvent::KeyPress, Qt::Key_Left);
    send(QEvent::KeyPress, Qt::Key_Space);
    QCOMPARE(warp.keys()->held(), (QSet<int>{Qt::Key_Left, Qt::Key_Space}));
    send(QEvent::KeyRelease, Qt::Key_Left, true); // an auto-repeat's release: still held
    QVERIFY(warp.keys()->held().contains(Qt::Key_Left));
    send(QEvent::KeyRelease, Qt::Key_Left);
    QCOMPARE(warp.keys()->held(), QSet<int>{Qt::Key_Space});
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&window, &out); // a release may go to another window
    QVERIFY(warp.keys()->held().isEmpty());
    // Once detached, a press on the same window must leave the set empty, or keys would go on
    // acting on a page that has let the window go.
    warp.keys()->detachWindow(&window);
    send(QEvent::KeyPress, Qt::Key_Left);
    QVERIFY(warp.keys()->held().isEmpty());
}

// The two rows at 0.45 differ only in speed, so speed decides there: 500 closes and 300 does not.
// Near the start even 5000 cannot close. Each returning row takes 200, while the closing rows
// range from 150 to 300.
void MusicWarpTest::dismiss_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("velocity"); // NaN: none
    QTest::addColumn<bool>("close");
    QTest::addColumn<int>("duration");
    QTest::newRow("0.45 at 500 px/s closes") << 0.45 << 500.0 << true << 225;
    QTest::newRow("0.45 at 300 px/s returns") << 0.45 << 300.0 << false << 200;
    QTest::newRow("0.08 returns however fast") << 0.08 << 5000.0 << false << 200;
    // NaN compares false with every number, so no speed limit can be met by it and the close has
    // to come from the position, 0.5.
    QTest::newRow("0.5 without speed closes slowly") << 0.5 << qQNaN() << true << 300;
    QTest::newRow("0.9 at 2000 px/s closes fast") << 0.9 << 2000.0 << true << 150;
    QTest::newRow("upward fling returns") << 0.3 << -3000.0 << false << 200;
}

void MusicWarpTest::dismiss()
{
    QFETCH(double, value);
    QFETCH(double, velocity);
    QFETCH(bool, close);
    QFETCH(int, duration);
    const QVariantMap d = MusicWarpChrome(nullptr).dismiss(value, velocity);
    QCOMPARE(d.value("close").toBool(), close);
    QCOMPARE(d.value("duration").toInt(), duration);
}

// The value moves by the dragged pixels over the view height and is kept within -0.07 and 1. From
// 0, -500 of 1000 would be -0.5 and stops at -0.07; from 0.9, 500 more would be 1.4 and stops at
// 1. A height of 0 leaves the value alone, which avoids dividing by it.
void MusicWarpTest::dragStopsAtSevenPercentUp()
{
    QCOMPARE(MusicWarpChrome::dragValue(0, -500, 1000), -0.07);
    QCOMPARE(MusicWarpChrome::dragValue(0.9, 500, 1000), 1.0);
    QCOMPARE(MusicWarpChrome::dragValue(0.1, 100, 1000), 0.2);
    QCOMPARE(MusicWarpChrome::dragValue(0.1, 100, 0), 0.1); // no view yet
}

void MusicWarpTest::revealRestartsCountdownAtMostEveryHalfSecond()
{
    ManualClock clock;
    Clock::install(&clock);
    MusicWarp warp{AppStores()};
    // This hide must not hold back the reveal in the loop's first pass, at 0 ms.
    warp.chrome()->setIsHideMax(true);
    // the mouse moves every 100 ms for 2 s; the moves at 0, 500, ... 2000 ms count
    for (int t = 0; t <= 2000; t += 100) {
        warp.chrome()->setIsHideMax(false);
        QVERIFY(!warp.chrome()->isHiddenMax());
        clock.advance(100);
    }
    // The loop's 21 passes have moved the clock to 2100 ms, so this step stops 1 ms short of 2000
    // + 3000.
    clock.advance(2899); // 4999 ms
    QVERIFY(!warp.chrome()->isHiddenMax());
    clock.advance(1); // 3 s after the last counted move, 2.9 s after the mouse stopped
    QVERIFY(warp.chrome()->isHiddenMax());
    // The clock is a local of this test, so the shared pointer to it has to go before the function
    // returns.
    Clock::install(nullptr);
}

void MusicWarpTest::restingPointerLetsTheControlsHide()
{
    ManualClock clock;
    Clock::install(&clock);
    MusicWarp warp{AppStores()};
    clock.advance(1000); // any guard of an earlier test is over
    // Leaving first makes the move that follows count as an arrival, so the controls show whatever
    // state they began in.
    warp.chrome()->pointerLeft();
    warp.chrome()->pointerMoved(QPointF(100, 200));
    QVERIFY(!warp.chrome()->isHiddenMax());
    // the scene reports hover at the same place on every redraw: no move
    for (int t = 0; t < MusicWarpChrome::hideAfterMs; t += 100) {
        // Time moves before the report, so the last report comes when the countdown has already
        // run out. If it counted as a move, it would show the controls again and the check below
        // would fail.
        clock.advance(100);
        warp.chrome()->pointerMoved(QPointF(100, 200));
    }
    QVERIFY(warp.chrome()->isHiddenMax());
    // a real move shows them again
    clock.advance(MusicWarpChrome::revealGuardMs);
    // One pixel is enough to be a move. The guard has run out by now, so the reveal is not held
    // back.
    warp.chrome()->pointerMoved(QPointF(101, 200));
    QVERIFY(!warp.chrome()->isHiddenMax());
    warp.chrome()->pointerLeft();
    // Leaving hides at once, although the move just before it started a new countdown.
    QVERIFY(warp.chrome()->isHiddenMax());
    clock.advance(MusicWarpChrome::revealGuardMs); // no guard runs on into the next test's clock
    Clock::install(nullptr);
}

void MusicWarpTest::hidingIsAtOnce()
{
    ManualClock clock;
    Clock::install(&clock);
    MusicWarp warp{AppStores()};
    clock.advance(1000); // any guard of an earlier test is over
    warp.chrome()->setIsHideMax(false);
    QVERIFY(!warp.chrome()->isHiddenMax());
    QSignalSpy spy(warp.chrome(), &MusicWarpChrome::isHiddenMaxChanged);
    warp.chrome()->setIsHideMax(true); // the mouse left
    QVERIFY(warp.chrome()->isHiddenMax());
    // One change of state gives one signal, so views bound to it do not update twice.
    QCOMPARE(spy.count(), 1);
    warp.chrome()->setIsHideMax(false); // back within 500 ms: the guard holds it
    QVERIFY(warp.chrome()->isHiddenMax());
    // The clock has stood still since the first reveal, which is why the second one was held back.
    // After the 500 ms the same call works.
    clock.advance(500);
    warp.chrome()->setIsHideMax(false);
    QVERIFY(!warp.chrome()->isHiddenMax());
    Clock::install(nullptr);
}

// Paused, the controls stay where the listener will click them: no countdown, no
// hiding when the pointer leaves; they come back when playback pauses, and the
// countdown starts again when it plays.
void MusicWarpTest::pausedKeepsTheControlsShown()
{
    ManualClock clock;
    Clock::install(&clock);
    MusicWarpChrome chrome(nullptr);
    chrome.setIsHideMax(false);
    chrome.setPaused(true);
    // Ten countdowns pass without effect, so pausing stops the countdown that the reveal had
    // started instead of only lengthening it.
    clock.advance(10 * MusicWarpChrome::hideAfterMs);
    QVERIFY(!chrome.isHiddenMax());
    chrome.pointerLeft();
    QVERIFY(!chrome.isHiddenMax());
    chrome.setPaused(false);
    // Playing again starts a full countdown from this moment: still shown 1 ms before its end,
    // hidden on the last one. The pointer having left during the pause does not shorten it.
    clock.advance(MusicWarpChrome::hideAfterMs - 1);
    QVERIFY(!chrome.isHiddenMax());
    clock.advance(1);
    QVERIFY(chrome.isHiddenMax());
    chrome.setPaused(true); // paused by a key or the tray while hidden
    QVERIFY(!chrome.isHiddenMax());
    clock.advance(MusicWarpChrome::revealGuardMs);
    Clock::install(nullptr);
}

// In the column the expected heights fit a quarter of the view held at 300: 1000 gives 250, while
// 2000 would give 500 and stops at 300. Hiding shrinks the bar to 70 unless the model is Disable,
// which ignores the hidden flag.
void MusicWarpTest::ctrlBarHeight_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<MyImmersionModel_e>("model");
    QTest::addColumn<bool>("column");
    QTest::addColumn<double>("viewHeight");
    QTest::addColumn<double>("expected");
    QTest::newRow("hidden: a strip") << true << MyImmersionModel_e::OnlyHide << true << 2000.0 << 70.0;
    QTest::newRow("column 1000 high") << false << MyImmersionModel_e::OnlyHide << true << 1000.0 << 250.0;
    QTest::newRow("column 2000 high") << false << MyImmersionModel_e::Enable << true << 2000.0 << 300.0;
    QTest::newRow("row shown") << false << MyImmersionModel_e::OnlyHide << false << 1000.0 << 230.0;
    QTest::newRow("row shown, tall") << false << MyImmersionModel_e::OnlyHide << false << 2000.0 << 300.0;
    QTest::newRow("disable never shrinks") << true << MyImmersionModel_e::Disable << true << 2000.0 << 300.0;
    // The same 2000 high row grows to 300 under OnlyHide but stays at 230 here.
    QTest::newRow("disable row: fixed") << true << MyImmersionModel_e::Disable << false << 2000.0 << 230.0;
}

void MusicWarpTest::ctrlBarHeight()
{
    QFETCH(bool, hidden);
    QFETCH(MyImmersionModel_e, model);
    QFETCH(bool, column);
    QFETCH(double, viewHeight);
    QFETCH(double, expected);
    QCOMPARE(MusicWarpChrome::ctrlBarHeight(hidden, model, column, viewHeight), expected);
}

// Entry 2 is left out only while the model is OnlyHide; the other entries keep their order.
void MusicWarpTest::immersionMenuDropsHideOnlyWhenInIt()
{
    QCOMPARE(MusicWarpChrome::immersionMenu(MyImmersionModel_e::OnlyHide), (QList<int>{1, 4}));
    QCOMPARE(MusicWarpChrome::immersionMenu(MyImmersionModel_e::Disable), (QList<int>{1, 2, 4}));
    QCOMPARE(MusicWarpChrome::immersionMenu(MyImmersionModel_e::Enable), (QList<int>{1, 2, 4}));
}

void MusicWarpTest::coverGeometry()
{
    // The point carries a pair of measures, not a place: x is the cover's size, and an x of 0
    // means no cover is drawn, even though y still has a value.
    const QPointF g = MusicWarpCover::coverGeometry(1600, 600, true);
    QCOMPARE(g.x(), 462.0);
    QCOMPARE(g.y(), 284.5);
    QCOMPARE(MusicWarpCover::coverGeometry(1600, 2000, false).x(), 1500.0);
    QCOMPARE(MusicWarpCover::coverGeometry(300, 600, true), QPointF(0, 75)); // no room: no cover
    // The radius is a tenth of the side, or a twentieth with the flag set, as a whole number: 46.3
    // gives 46 and 23.15 gives 23.
    QCOMPARE(MusicWarpCover::squareRadius(463, false), 46);
    QCOMPARE(MusicWarpCover::squareRadius(463, true), 23);
    // Both frames are 16:9. In the first the width is the limit, 0.9 of 700 = 630, and the height
    // follows as 630 * 9 / 16 = 354.375. In the second there is width to spare, so the height
    // stays 360 and the width is 360 * 16 / 9 = 640.
    QCOMPARE(MusicWarpCover::videoFrame(600, 700), QSizeF(630, 354.375));
    QCOMPARE(MusicWarpCover::videoFrame(360, 2000), QSizeF(640, 360));
    // a = 1000: r = 1000 / 500 / 15, within 0.02..0.2
    QCOMPARE(MusicWarpCover::rowCoverSize(1000, 1200), 1000 / (1 + 2.0 / 15));
    // Here r would be 100 / 500 / 15, about 0.013, and is raised to the lower limit 0.02.
    QCOMPARE(MusicWarpCover::rowCoverSize(100, 1200), 100 / 1.02);
}

void MusicWarpTest::swipeRuleAndMiniLyricVisibility()
{
    // A swipe counts from 100 on, that value included, and the step has the opposite sign to the
    // distance: 100 gives -1 and -100 gives 1.
    QCOMPARE(MusicWarpCover::swipeAction(-99), 0);
    QCOMPARE(MusicWarpCover::swipeAction(99), 0);
    QCOMPARE(MusicWarpCover::swipeAction(100), -1);
    QCOMPARE(MusicWarpCover::swipeAction(-100), 1);
    // Show, Hide, Honly, Vonly in the column and the row layout
    const QList<QPair<bool, bool>> shown{{true, true}, {false, false}, {false, true}, {true, false}};
    // The type number is the position in the list above.
    for (int type = 0; type < 4; ++type) {
        QCOMPARE(MusicWarpCover::miniLyricShown(type, true), shown[type].first);
        QCOMPARE(MusicWarpCover::miniLyricShown(type, false), shown[type].second);
    }
}

void MusicWarpTest::miniLineTakesItsPair_data()
{
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("companion");
    const QList<double> plain{1, 2, 3, 4};
    QTest::newRow("plain line") << plain << 2 << true << QString();
    QTest::newRow("first line") << plain << 0 << true << QString();
    QTest::newRow("before the first line") << plain << -1 << false << QString();
    QTest::newRow("past the end") << plain << 4 << false << QString();
    // Index 1 lies inside this list, so it is the list's length that keeps the line from showing.
    QTest::newRow("two lines only") << QList<double>{1, 2} << 1 << false << QString();
    QTest::newRow("translation pair") << QList<double>{1, 2, 2, 3} << 2 << true << QString("l1");
    // A time of -1 stands for no time, and such a line is paired with the one before it as well.
    QTest::newRow("untimed line") << QList<double>{1, 2, -1, 3} << 2 << true << QString("l1");
}

void MusicWarpTest::miniLineTakesItsPair()
{
    QFETCH(QList<double>, times);
    QFETCH(int, index);
    QFETCH(bool, shown);
    QFETCH(QString, companion);
    LyricSrcEntity_c lyric;
    for (int i = 0; i < times.size(); ++i)
        lyric.lrc.append({times[i], QStringLiteral("l%1").arg(i)});
    const auto line = MusicWarpCover::miniLine(&lyric, index);
    QCOMPARE(line.has_value(), shown);
    // A line that is not shown has no value to read, so the texts are compared only where one came
    // back.
    if (line) {
        QCOMPARE(line->text, QStringLiteral("l%1").arg(index));
        QCOMPARE(line->companion, companion);
    }
    // A null lyric gives no line instead of being read.
    QVERIFY(!MusicWarpCover::miniLine(nullptr, 0));
}

// The suffix is the index plus one, except that the false set gives 3 for index 1 as well as for
// index 2.
void MusicWarpTest::faces()
{
    QCOMPARE(MusicWarpChrome::faceSvg(true, 0), QStringLiteral("face_l_1"));
    QCOMPARE(MusicWarpChrome::faceSvg(true, 2), QStringLiteral("face_l_3"));
    QCOMPARE(MusicWarpChrome::faceSvg(false, 0), QStringLiteral("face_d_1"));
    QCOMPARE(MusicWarpChrome::faceSvg(false, 1), QStringLiteral("face_d_3"));
    QCOMPARE(MusicWarpChrome::faceSvg(false, 2), QStringLiteral("face_d_3"));
}

// The sign chooses the word, but the number keeps its minus and always one decimal. Zero has no
// word, yet the space before the number remains.
void MusicWarpTest::offsetText()
{
    QCOMPARE(MusicWarpLyricPage::offsetText(1.5), QStringLiteral("提前 1.5 秒"));
    QCOMPARE(MusicWarpLyricPage::offsetText(-0.5), QStringLiteral("延后 -0.5 秒"));
    QCOMPARE(MusicWarpLyricPage::offsetText(-2), QStringLiteral("延后 -2.0 秒"));
    QCOMPARE(MusicWarpLyricPage::offsetText(0), QStringLiteral(" 0.0 秒"));
}

void MusicWarpTest::removalOrderIsLastFirstAndOnce()
{
    // Removing row 5 first leaves row 2 where it was; removing 2 first would move the old row 5 to
    // 4.
    QCOMPARE(MusicWarpQueue::removalOrder({2, 5}), (QList<int>{5, 2}));
    // given out of order, or twice, earlier positions still stay valid
    QCOMPARE(MusicWarpQueue::removalOrder({5, 2, 7, 5}), (QList<int>{7, 5, 2}));
}

// The second argument asks the view to move, and the third is passed on in the signal. A swipe has
// already moved the view, so reporting its page must change the index without a signal.
void MusicWarpTest::pagerMovesOnlyWhenAsked()
{
    MusicWarp warp{AppStores()};
    QSignalSpy moves(&warp, &MusicWarp::movePager);
    // Index 3 is accepted although this page is in the row layout, whose steps wrap over 0 to 2,
    // so the range check does not follow the layout.
    warp.setCurrentIndex(3, false); // a swipe reports its page
    QCOMPARE(warp.currentIndex(), 3);
    QCOMPARE(moves.count(), 0);
    warp.setCurrentIndex(1, true, true); // a page button
    QCOMPARE(moves.count(), 1);
    QCOMPARE(moves.last().at(0).toInt(), 1);
    QCOMPARE(moves.last().at(1).toBool(), true);
    warp.setCurrentIndex(7, true); // out of range: nothing
    QCOMPARE(warp.currentIndex(), 1);
    QCOMPARE(moves.count(), 1);
    // no theme store: the row layout, so 0 back wraps to 2
    warp.setCurrentIndex(0, true);
    warp.pager().step(-1);
    QCOMPARE(warp.currentIndex(), 2);
    QCOMPARE(moves.last().at(1).toBool(), false);
}

WVN_TEST_MAIN(MusicWarpTest)
#include "music_warp_test.moc"
