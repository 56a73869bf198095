// test-label: nowplaying
// The full-screen video page's state: hidden controls on the clock, the key table (the
// first held key acts, the keypad's plus and minus only), the tap area's single, double
// and long press, the frame-step panel, leaving only from the page, the help rows and
// the video fit as engine properties.
#include "app/nowplaying/full_screen_video.h"
#include "quillon/componets/global/setting_list.h"
#include "support/test_support.h"

#include <QSignalSpy>

Q_DECLARE_METATYPE(FullScreenVideoKey_e)

namespace {

// Records what the page drives.
struct RecordingVideoActions final : IFullScreenVideoActions {
    QStringList calls;
    double step = 5.0;
    double currentSpeed = 1.0;
    bool anime = false;
    QString route = FullScreenVideo::routeName;

    void playOrPause(std::optional<bool> doAnimiated, bool autoNext) override
    {
        calls << QStringLiteral("playOrPause(%1,%2)")
                     .arg(doAnimiated ? (*doAnimiated ? "fade" : "nofade") : "default", autoNext ? "next" : "stay");
    }
    void shiftCurrent(qint64 ms) override { calls << QStringLiteral("shift(%1)").arg(ms); }
    double forwordRewindStep() const override { return step; }
    double speed() const override { return currentSpeed; }
    void setSpeed(double s) override
    {
        currentSpeed = s;
        calls << QStringLiteral("speed(%1)").arg(s);
    }
    void prevSong() override { calls << QStringLiteral("prev"); }
    void nextSong() override { calls << QStringLiteral("next"); }
    void shiftImmersion() override { calls << QStringLiteral("immersion"); }
    bool anime4K() const override { return anime; }
    void setAnime4K(bool on) override
    {
        anime = on;
        calls << QStringLiteral("anime4K(%1)").arg(on);
    }
    void mpvCommand(const QString &command) override { calls << command; }
    void clearBuffering() override { calls << QStringLiteral("notBuffering"); }
    QString currentRoute() const override { return route; }
    void back() override
    {
        calls << QStringLiteral("back");
        route = QStringLiteral("/musicWarp");
    }
};

} // namespace

class FullScreenVideoTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstOpenIsHiddenUntilTheMouseMoves();
    void controlsHideBetweenThreeAndThreeAndAHalfSeconds();
    void leavingTheWindowHidesAtOnce();
    void restingPointerIsNoMove();
    void firstHeldKeyActs_data();
    void firstHeldKeyActs();
    void keysDriveThePlayer();
    void heldKeysFollowPressAndRelease();
    void tapDoubleTapAndLongPress();
    void longPressSpeedIsKeptWithinRange_data();
    void longPressSpeedIsKeptWithinRange();
    void frameStepKeepsControlsUp();
    void leavesOnlyFromThePage();
    void moreSheetRows();
    void fitAsEngineProperties_data();
    void fitAsEngineProperties();

private:
    ManualClock *m_clock = nullptr;
    RecordingVideoActions *m_actions = nullptr;
    std::unique_ptr<FullScreenVideo> m_page;
};

void FullScreenVideoTest::init()
{
    m_clock = new ManualClock();
    Clock::install(m_clock);
    m_actions = new RecordingVideoActions();
    m_page = std::make_unique<FullScreenVideo>(AppStores());
    m_page->setActions(m_actions);
}

void FullScreenVideoTest::cleanup()
{
    FullScreenVideo &page = *m_page;
    page.longPressEnd();
    page.clearHeldKeys();
    page.setIsHideMax(true);
    page.setIsShowMoreBtn(false);
    m_clock->advance(10000); // every timer of the case ends on its clock
    page.setActions(nullptr);
    m_page.reset();
    Clock::install(nullptr);
    delete m_actions;
    delete m_clock;
}

void FullScreenVideoTest::firstOpenIsHiddenUntilTheMouseMoves()
{
    FullScreenVideo &page = *m_page;
    QVERIFY(page.isHiddenMax()); // the process starts with hidden controls and cursor
    // the first press only reveals
    QVERIFY(page.pressRevealed());
    QVERIFY(!page.isHiddenMax());
    QVERIFY(!page.pressRevealed());
    QVERIFY(m_actions->calls.isEmpty());
}

void FullScreenVideoTest::controlsHideBetweenThreeAndThreeAndAHalfSeconds()
{
    FullScreenVideo &page = *m_page;
    QSignalSpy changes(&page, &FullScreenVideo::isHiddenMaxChanged);
    // the mouse moves every 100 ms for 2.3 s; the moves at 0, 500, ... 2000 ms count
    for (int t = 0; t <= 2300; t += 100) {
        page.setIsHideMax(false);
        m_clock->advance(100);
    }
    QCOMPARE(changes.count(), 1);
    m_clock->advance(4999 - 2400);
    QVERIFY(!page.isHiddenMax());
    m_clock->advance(1); // 3 s after the last counted move, 2.6 s after the mouse stopped
    QVERIFY(page.isHiddenMax());
}

void FullScreenVideoTest::leavingTheWindowHidesAtOnce()
{
    FullScreenVideo &page = *m_page;
    page.pointerMoved({10, 10});
    m_clock->advance(100);
    page.pointerLeft();
    QVERIFY(page.isHiddenMax());
    // inside the guard a move shows nothing again
    page.setIsHideMax(false);
    QVERIFY(page.isHiddenMax());
    m_clock->advance(400);
    page.setIsHideMax(false);
    QVERIFY(!page.isHiddenMax());
}

void FullScreenVideoTest::restingPointerIsNoMove()
{
    FullScreenVideo &page = *m_page;
    page.pointerMoved({100, 100});
    QVERIFY(!page.isHiddenMax());
    // each video frame makes the scene send hover again at the same place
    for (int t = 0; t < 4000; t += 40) {
        page.pointerMoved({100, 100});
        m_clock->advance(40);
    }
    QVERIFY(page.isHiddenMax());
    page.pointerMoved({101, 100});
    QVERIFY(!page.isHiddenMax());
    // coming back in at the place it left is a move
    page.pointerLeft();
    m_clock->advance(600);
    page.pointerMoved({101, 100});
    QVERIFY(!page.isHiddenMax());
}

void FullScreenVideoTest::firstHeldKeyActs_data()
{
    QTest::addColumn<QList<int>>("held"); // key codes as held
    QTest::addColumn<bool>("control");
    QTest::addColumn<FullScreenVideoKey_e>("action");
    const int plus = FullScreenVideo::heldCode(Qt::Key_Plus, Qt::KeypadModifier);
    const int minus = FullScreenVideo::heldCode(Qt::Key_Minus, Qt::KeypadModifier);
    QTest::newRow("space") << QList<int>{Qt::Key_Space} << false << FullScreenVideoKey_e::PlayOrPause;
    QTest::newRow("space before esc") << QList<int>{Qt::Key_Escape, Qt::Key_Space} << false << FullScreenVideoKey_e::PlayOrPause;
    QTest::newRow("esc") << QList<int>{Qt::Key_Escape} << false << FullScreenVideoKey_e::Back;
    QTest::newRow("left before right") << QList<int>{Qt::Key_Right, Qt::Key_Left} << false << FullScreenVideoKey_e::SeekBack;
    QTest::newRow("right") << QList<int>{Qt::Key_Right} << false << FullScreenVideoKey_e::SeekForward;
    QTest::newRow("up") << QList<int>{Qt::Key_Up} << false << FullScreenVideoKey_e::PrevSong;
    QTest::newRow("down") << QList<int>{Qt::Key_Down} << false << FullScreenVideoKey_e::NextSong;
    QTest::newRow("F11") << QList<int>{Qt::Key_F11} << false << FullScreenVideoKey_e::ShiftImmersion;
    QTest::newRow("ctrl+A") << QList<int>{Qt::Key_A} << true << FullScreenVideoKey_e::ToggleAnime4K;
    QTest::newRow("A alone") << QList<int>{Qt::Key_A} << false << FullScreenVideoKey_e::None;
    QTest::newRow("keypad plus") << QList<int>{plus} << false << FullScreenVideoKey_e::FrameStep;
    QTest::newRow("keypad minus") << QList<int>{minus} << false << FullScreenVideoKey_e::FrameBackStep;
    QTest::newRow("main plus") << QList<int>{Qt::Key_Plus} << false << FullScreenVideoKey_e::None;
    QTest::newRow("main minus") << QList<int>{Qt::Key_Minus} << false << FullScreenVideoKey_e::None;
    QTest::newRow("enter") << QList<int>{Qt::Key_Return} << false << FullScreenVideoKey_e::None;
}

void FullScreenVideoTest::firstHeldKeyActs()
{
    QFETCH(QList<int>, held);
    QFETCH(bool, control);
    QFETCH(FullScreenVideoKey_e, action);
    QCOMPARE(FullScreenVideo::keyAction(QSet<int>(held.begin(), held.end()), control), action);
}

void FullScreenVideoTest::keysDriveThePlayer()
{
    FullScreenVideo &page = *m_page;
    m_actions->step = 2.5999;
    const auto press = [&page](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const bool taken = page.keyDown(key, int(mods));
        page.keyUp(key, int(mods), false);
        return taken;
    };
    QVERIFY(press(Qt::Key_Space));
    QVERIFY(press(Qt::Key_Left));
    // forward by the whole step, near the end too: no end check
    QVERIFY(press(Qt::Key_Right));
    QVERIFY(press(Qt::Key_Up));
    QVERIFY(press(Qt::Key_Down));
    QVERIFY(press(Qt::Key_F11));
    QVERIFY(press(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(press(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(press(Qt::Key_Plus, Qt::KeypadModifier));
    QVERIFY(!press(Qt::Key_Plus));
    QVERIFY(press(Qt::Key_Minus, Qt::KeypadModifier));
    QVERIFY(!press(Qt::Key_Minus));
    QCOMPARE(m_actions->calls,
             (QStringList{"playOrPause(default,next)", "shift(-2599)", "shift(2599)", "prev", "next", "immersion",
                          "anime4K(1)", "anime4K(0)", "frame-step", "frame-back-step"}));
}

void FullScreenVideoTest::heldKeysFollowPressAndRelease()
{
    FullScreenVideo &page = *m_page;
    // Left held while Space goes down: Space acts (first in the table)
    page.keyDown(Qt::Key_Left, 0);
    page.keyDown(Qt::Key_Space, 0);
    // Space auto-repeats: Space again; its auto-repeat release keeps it held
    page.keyUp(Qt::Key_Space, 0, true);
    page.keyDown(Qt::Key_Space, 0);
    page.keyUp(Qt::Key_Space, 0, false);
    // with Space let go, a repeat of Left seeks
    page.keyDown(Qt::Key_Left, 0);
    // the keypad's plus released without its keypad flag still counts as released
    page.keyUp(Qt::Key_Left, 0, false);
    page.keyDown(Qt::Key_Plus, int(Qt::KeypadModifier));
    page.keyUp(Qt::Key_Plus, 0, false);
    page.keyDown(Qt::Key_Right, 0);
    QCOMPARE(m_actions->calls, (QStringList{"shift(-5000)", "playOrPause(default,next)", "playOrPause(default,next)",
                                            "shift(-5000)", "frame-step", "shift(5000)"}));
}

void FullScreenVideoTest::tapDoubleTapAndLongPress()
{
    FullScreenVideo &page = *m_page;
    // a tap plays or pauses without a fade once no second tap came
    page.tapAreaTapped();
    m_clock->advance(FullScreenVideo::doubleTapMs - 1);
    QVERIFY(m_actions->calls.isEmpty());
    m_clock->advance(1);
    QCOMPARE(m_actions->calls, QStringList{"playOrPause(nofade,next)"});
    // a double tap does nothing
    m_actions->calls.clear();
    page.tapAreaTapped();
    m_clock->advance(200);
    page.tapAreaTapped();
    m_clock->advance(1000);
    QVERIFY(m_actions->calls.isEmpty());
    // a long press at 1.25 plays at 3 and comes back to 1.25; a second start while held
    // keeps the first speed
    m_actions->currentSpeed = 1.25;
    QSignalSpy speeding(&page, &FullScreenVideo::isSpeedingChanged);
    page.longPressStart();
    QVERIFY(page.isSpeeding());
    page.longPressStart();
    page.longPressEnd();
    page.longPressEnd(); // an end without a start changes nothing
    QCOMPARE(m_actions->calls, (QStringList{"speed(3)", "speed(1.25)"}));
    QCOMPARE(m_actions->currentSpeed, 1.25);
    QCOMPARE(speeding.count(), 2);
}

void FullScreenVideoTest::longPressSpeedIsKeptWithinRange_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("held");
    QTest::newRow("normal") << 1.0 << 3.0;
    QTest::newRow("slow") << 0.5 << 1.5;
    QTest::newRow("fast: capped") << 1.25 << 3.0;
    QTest::newRow("at the top") << 3.0 << 3.0;
    QTest::newRow("slowest") << 0.25 << 0.75;
}

void FullScreenVideoTest::longPressSpeedIsKeptWithinRange()
{
    QFETCH(double, speed);
    QFETCH(double, held);
    QCOMPARE(FullScreenVideo::heldSpeed(speed), held);
}

void FullScreenVideoTest::frameStepKeepsControlsUp()
{
    FullScreenVideo &page = *m_page;
    page.setIsShowMoreBtn(true);
    page.frameStep(false);
    QVERIFY(!page.isHiddenMax());
    m_clock->advance(600);
    page.frameStep(true);
    page.playOrPausePlain();
    page.playOrPause();
    QCOMPARE(m_actions->calls, (QStringList{"frame-back-step", "notBuffering", "frame-step", "notBuffering",
                                            "playOrPause(default,stay)", "playOrPause(default,next)"}));
    // the steps restarted the countdown: 3 s after the second one
    m_clock->advance(2999);
    QVERIFY(!page.isHiddenMax());
    m_clock->advance(1);
    QVERIFY(page.isHiddenMax());
    QVERIFY(page.isShowMoreBtn()); // the panel stays as set across visits
}

void FullScreenVideoTest::leavesOnlyFromThePage()
{
    FullScreenVideo &page = *m_page;
    // a held Esc repeats: the first leaves, the repeats find another page on top
    m_actions->currentSpeed = 1.0;
    page.longPressStart(); // a press still held when leaving
    page.keyDown(Qt::Key_Escape, 0);
    page.keyDown(Qt::Key_Escape, 0);
    page.back();
    QCOMPARE(m_actions->calls, (QStringList{"speed(3)", "speed(1)", "back"}));
    QVERIFY(!page.isSpeeding());
}

void FullScreenVideoTest::moreSheetRows()
{
    FullScreenVideo &page = *m_page;
    QList<MySettingListItemData_c> rows = page.moreRows();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].title, QStringLiteral("显示更多操作"));
    QCOMPARE(rows[0].trailing, MySettingTrailing_e::Switch);
    QVERIFY(!rows[0].switchValue);
    rows[0].onTap(nullptr, rows[0], 0);
    QVERIFY(page.isShowMoreBtn());
    QVERIFY(rows[0].refreshFollowed());
    QVERIFY(rows[0].switchValue);
    QCOMPARE(rows[1].title, QStringLiteral("[Anime4K] 实时画质提升"));
    QCOMPARE(rows[1].infoCross, QStringLiteral("显著提升视频画质，显著增加性能负担"));
    rows[1].onTap(nullptr, rows[1], 1);
    QCOMPARE(m_actions->calls, QStringList{"anime4K(1)"});
    QCOMPARE(rows[2].title, QStringLiteral("快捷操作手势"));
    QCOMPARE(rows[2].trailing, MySettingTrailing_e::Arrow);
    QCOMPARE(rows[3].title, QStringLiteral("键盘快捷键"));
    QCOMPARE(FullScreenVideo::gestureHelpRows(), (QStringList{"单击", "播放/暂停", "长按", "倍速播放"}));
    const QStringList keys = FullScreenVideo::keyHelpRows();
    QCOMPARE(keys.size(), 20);
    QCOMPARE(keys.mid(14, 2), (QStringList{"Ctrl + A", "启用/关闭 Anime4K 画质提升"}));
    QCOMPARE(keys.last(), QStringLiteral("逐帧回退播放"));
}

void FullScreenVideoTest::fitAsEngineProperties_data()
{
    QTest::addColumn<int>("fit"); // -1: none
    QTest::addColumn<QStringList>("values"); // keepaspect, panscan, video-unscaled
    QTest::newRow("none: contain") << -1 << QStringList{"yes", "0.0", "no"};
    QTest::newRow("contain") << int(WvnVideoFit_e::Contain) << QStringList{"yes", "0.0", "no"};
    QTest::newRow("cover") << int(WvnVideoFit_e::Cover) << QStringList{"yes", "1.0", "no"};
    QTest::newRow("fill") << int(WvnVideoFit_e::Fill) << QStringList{"no", "0.0", "no"};
    QTest::newRow("fit height") << int(WvnVideoFit_e::FitHeight) << QStringList{"yes", "0.0", "no"};
    QTest::newRow("scale down") << int(WvnVideoFit_e::ScaleDown) << QStringList{"yes", "0.0", "downscale-big"};
    QTest::newRow("none") << int(WvnVideoFit_e::None) << QStringList{"yes", "0.0", "yes"};
}

void FullScreenVideoTest::fitAsEngineProperties()
{
    QFETCH(int, fit);
    QFETCH(QStringList, values);
    const auto props = FullScreenVideo::fitProperties(fit < 0 ? std::nullopt : std::optional(WvnVideoFit_e(fit)));
    QStringList names, got;
    for (const auto &[n, v] : props) {
        names << n;
        got << v;
    }
    QCOMPARE(names, (QStringList{"keepaspect", "panscan", "video-unscaled"}));
    QCOMPARE(got, values);
}

WVN_TEST_MAIN(FullScreenVideoTest)
#include "full_screen_video_test.moc"
