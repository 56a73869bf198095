// test-label: theme
#include "quillon/componets/global/scale.h"
#include "quillon/manager/popup.h"
#include "quillon/store/theme_store_base.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "support/fake_color_scheme.h"
#include "support/test_support.h"

#include <QSignalSpy>

namespace {

using Idx = MyThemeIndex_e;
using Model = MyThemeUseModel_e;

// Wall-clock time in the machine's own zone, counted from a fixed date. The hours therefore mean
// the same as lightTime and nightTime wherever the test runs.
qint64 localMs(int dayOffset, int hour, int minute)
{
    return QDateTime(QDate(2024, 3, 12).addDays(dayOffset), QTime(hour, minute)).toMSecsSinceEpoch();
}

// Counts the window-effect applications the application's theme store would make.
class Store : public MyThemeStoreBase {
public:
    using MyThemeStoreBase::MyThemeStoreBase;
    // Grows by one for each call of the override, so a test can tell how often a theme change
    // reached the window effect.
    int effectUpdates = 0;
    QCoro::Task<> updateWindowBackgroundStyle() override
    {
        ++effectUpdates;
        // Makes the function a coroutine that ends without suspending, so the theme change
        // awaiting it can also finish at once.
        co_return;
    }
};

// Requires that the task is already complete when the call returns, which lets the tests read the
// store on the next line without an event loop. QVERIFY returns from this helper alone: a failure
// is recorded, but the calling test carries on.
template<typename T> void finished(const QCoro::Task<T> &t)
{
    QVERIFY(t.isReady());
}

} // namespace

// Drives the theme store through index changes, usage models, saved JSON, view size and the night
// tint. Each test creates its own Store; time comes from a ManualClock and the system's dark
// setting from a FakeColorScheme, so switches happen exactly when a test asks for them. The
// rebuild notifier, MyPopup and MyScale are reached through static accessors and outlive a single
// store, so signal counts are taken from spies created inside each test.
class ThemeStoreBaseTest : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void setIndexAppliesTheTheme();
    void followTimeBoundaries_data();
    void followTimeBoundaries();
    void followTimeSwitchesOncePerPeriod();
    void followTimeKeepsAnotherNightThemeUntilDay();
    void handAppliedThemeWithoutRecordedSwitchIsSwitchedBack();
    void lightAndNightPicks();
    void followSystem();
    void changingModelLeavesTheOldFollower();
    void codesAndNames();
    void marginsJson_data();
    void marginsJson();
    void backgroundPicturesJson();
    void viewSizeAndPictures();
    void nightTint();
};

// Pins the values of a store on which no setter has run. The index starts at None, so the first
// model applied always has a theme to switch to.
void ThemeStoreBaseTest::defaults()
{
    Store s;
    QCOMPARE(s.index, Idx::None);
    QCOMPARE(s.lightIndex, Idx::SimplicityLight);
    QCOMPARE(s.nightIndex, Idx::tavrinNight);
    QCOMPARE(s.useModel, Model::followSystem);
    QCOMPARE(s.lightTime, QTime(7, 0));
    QCOMPARE(s.nightTime, QTime(18, 0));
    QCOMPARE(s.windowScan, 1.0);
    QCOMPARE(s.windowPadding, MyPadding_c());
    QVERIFY(s.enableNightImageForegroundColor);
    QCOMPARE(s.nightImageForegroundColor, myArgb(0x80000000));
    QVERIFY(s.theme().btnShadowDecoration(10, 10, MyBoxShape_e::Rectangle, false).isNull()); // the base theme
    QVERIFY(s.isLoadSettings);
    // The inherited constructor passes the flag through; without an argument it is true.
    QVERIFY(!Store(false).isLoadSettings);
}

// Applying an index replaces the theme, updates the window effect and notifies both the store's
// listeners and the popups. The second argument decides only whether a global rebuild is requested
// as well.
void ThemeStoreBaseTest::setIndexAppliesTheTheme()
{
    Store s;
    QSignalSpy themeSpy(&s, &MyThemeStoreBase::themeChanged);
    QSignalSpy styleSpy(&MyPopup::get(), &MyPopup::styleChanged);
    QSignalSpy rebuildSpy(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
    finished(s.setIndex(Idx::GlassNight, false));
    QCOMPARE(s.index, Idx::GlassNight);
    QVERIFY(s.themeData().isDark());
    QCOMPARE(s.theme().pillColor(), myArgb(0x7F000000));
    QCOMPARE(s.effectUpdates, 1);
    QCOMPARE(themeSpy.count(), 1);
    QCOMPARE(styleSpy.count(), 1);
    // The theme has changed, yet no rebuild was asked for because the flag was false.
    QCOMPARE(rebuildSpy.count(), 0);
    finished(s.setIndex(Idx::NormalLight, true));
    QCOMPARE(rebuildSpy.count(), 1);
    QCOMPARE(s.effectUpdates, 2);
    // QML sees the same record
    QCOMPARE(s.property("theme").value<MyTheme_c>().bgColor(), myArgb(0xFFFFFFFF));
    // The properties have to follow the second setIndex, from a night theme back to a light one.
    QCOMPARE(s.property("isNight").toBool(), false);
    QCOMPARE(s.property("themeCode").toInt(), 2);
}

// Gives the theme and the recorded point for times on each side of a boundary. Points 1 and 2
// stand for day and night when night starts later in the day than day does; 3 and 4 stand for
// night and day when night starts after midnight.
void ThemeStoreBaseTest::followTimeBoundaries_data()
{
    QTest::addColumn<QTime>("day");
    QTest::addColumn<QTime>("night");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("isNight");
    QTest::addColumn<int>("point");
    // A night start of 02:00 lies before the day start of 07:00, so the night is the single span
    // from 02:00 up to 07:00.
    const QTime d7(7, 0), n18(18, 0), n2(2, 0);
    // Each start belongs to the period it opens: 06:59 is still night and 07:00 is already day.
    QTest::newRow("06:59 before the day") << d7 << n18 << QTime(6, 59) << true << 2;
    QTest::newRow("07:00 the day begins") << d7 << n18 << QTime(7, 0) << false << 1;
    QTest::newRow("17:59 still day") << d7 << n18 << QTime(17, 59) << false << 1;
    QTest::newRow("18:00 the night begins") << d7 << n18 << QTime(18, 0) << true << 2;
    QTest::newRow("00:00 night") << d7 << n18 << QTime(0, 0) << true << 2;
    QTest::newRow("after midnight: 01:59 day") << d7 << n2 << QTime(1, 59) << false << 4;
    QTest::newRow("after midnight: 02:00 night") << d7 << n2 << QTime(2, 0) << true << 3;
    QTest::newRow("after midnight: 06:59 night") << d7 << n2 << QTime(6, 59) << true << 3;
    QTest::newRow("after midnight: 07:00 day") << d7 << n2 << QTime(7, 0) << false << 4;
    // Equal starts leave no room for a day, so all three times count as night with point 2.
    QTest::newRow("equal starts: 07:00 night") << d7 << d7 << QTime(7, 0) << true << 2;
    QTest::newRow("equal starts: 12:00 night") << d7 << d7 << QTime(12, 0) << true << 2;
    QTest::newRow("equal starts: 06:59 night") << d7 << d7 << QTime(6, 59) << true << 2;
}

// The store starts at None, so applying the model is a real switch in each row and a point is
// always recorded.
void ThemeStoreBaseTest::followTimeBoundaries()
{
    QFETCH(QTime, day);
    QFETCH(QTime, night);
    QFETCH(QTime, now);
    QFETCH(bool, isNight);
    QFETCH(int, point);
    // The time is set first because setUseModel picks a theme immediately, without waiting for a
    // tick.
    ManualClock clock(localMs(0, now.hour(), now.minute()));
    Store s;
    s.lightTime = day;
    s.nightTime = night;
    finished(s.setUseModel(Model::followTime, false));
    QCOMPARE(s.index, isNight ? Idx::tavrinNight : Idx::SimplicityLight);
    QCOMPARE(s.lastFollowTimePoint(), std::optional(point));
    QVERIFY(s.isFollowingTime());
}

// Follows one store from 06:58 to the next morning. A period's switch is made once and remembered
// by its point, which leaves later manual choices alone until the next boundary.
void ThemeStoreBaseTest::followTimeSwitchesOncePerPeriod()
{
    ManualClock clock(localMs(0, 6, 58));
    Store s;
    QSignalSpy rebuildSpy(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
    finished(s.setUseModel(Model::followTime, false));
    QCOMPARE(s.index, Idx::tavrinNight);
    QCOMPARE(rebuildSpy.count(), 0); // the model's own application follows its rebuild flag
    // Moving the clock forward runs the follow timer's due ticks, so the index can be checked
    // straight away.
    clock.advance(60 * 1000); // 06:59
    QCOMPARE(s.index, Idx::tavrinNight);
    clock.advance(60 * 1000); // 07:00
    QCOMPARE(s.index, Idx::SimplicityLight);
    QCOMPARE(s.lastFollowTimePoint(), std::optional(1));
    QCOMPARE(rebuildSpy.count(), 1); // a tick's switch rebuilds

    // a theme applied by hand after the period's switch stays for the rest of the period
    clock.advance(60 * 60 * 1000); // 08:00
    // The day's point 1 is already recorded, so the ticks until 17:59 do not undo this choice.
    finished(s.useNight());
    clock.advance(9 * 60 * 60 * 1000 + 59 * 60 * 1000); // 17:59
    QCOMPARE(s.index, Idx::tavrinNight);
    // 18:00: the night's theme is already shown, no switch; the next morning still switches
    clock.advance(60 * 1000);
    QCOMPARE(s.index, Idx::tavrinNight);
    // 13 hours from 18:00 is 07:00. The day switch has to happen again although no theme change
    // took place at the evening boundary.
    clock.advance(13 * 60 * 60 * 1000); // 07:00 the next day
    QCOMPARE(s.index, Idx::SimplicityLight);
    QCOMPARE(s.lastFollowTimePoint(), std::optional(1));

    // Stopping must clear both the recorded point and the timer; a stale point would make a later
    // follow believe its switch was already done.
    s.cancleFollowTime();
    QVERIFY(!s.lastFollowTimePoint());
    QCOMPARE(clock.pendingTimers(), 0);
}

// Picking another night theme during the night shows it at once and keeps the model, and the ticks
// must not put the earlier one back.
void ThemeStoreBaseTest::followTimeKeepsAnotherNightThemeUntilDay()
{
    ManualClock clock(localMs(0, 20, 0));
    Store s;
    finished(s.setUseModel(Model::followTime, false));
    QCOMPARE(s.index, Idx::tavrinNight);
    QVERIFY(s.setNightIndex(Idx::GlassNight));
    QCOMPARE(s.index, Idx::GlassNight); // at once
    QCOMPARE(s.useModel, Model::followTime);
    // 10 hours 59 minutes from 20:00; passing midnight does not start a new period.
    clock.advance(10 * 60 * 60 * 1000 + 59 * 60 * 1000); // 06:59 the next day
    QCOMPARE(s.index, Idx::GlassNight);
    clock.advance(60 * 1000);
    QCOMPARE(s.index, Idx::SimplicityLight);
    // The new pick applies the model again, which starts a timer, so a count of 2 would mean the
    // earlier one was left running.
    QCOMPARE(clock.pendingTimers(), 1); // one follow timer, the old one replaced
}

// The counterpart to the manual choice in followTimeSwitchesOncePerPeriod. Here the right theme
// was showing when following began, so nothing was switched and no point recorded, and the next
// tick therefore still makes the day's switch.
void ThemeStoreBaseTest::handAppliedThemeWithoutRecordedSwitchIsSwitchedBack()
{
    ManualClock clock(localMs(0, 12, 0));
    Store s;
    finished(s.setIndex(Idx::SimplicityLight, false)); // the right theme already shows
    finished(s.setUseModel(Model::followTime, false));
    // An empty point is what sets this case apart; with 1 recorded, the night theme below would
    // stay.
    QVERIFY(!s.lastFollowTimePoint());
    finished(s.useNight());
    clock.advance(60 * 1000);
    QCOMPARE(s.index, Idx::SimplicityLight);
    QCOMPARE(s.lastFollowTimePoint(), std::optional(1));
}

// A light slot accepts light themes and a night slot night themes; None fits neither. A refused
// pick returns false and leaves the stored one unchanged.
void ThemeStoreBaseTest::lightAndNightPicks()
{
    Store s;
    FakeColorScheme scheme;
    s.setColorScheme(&scheme);
    finished(s.setUseModel(Model::Light, false));
    QVERIFY(!s.setNightIndex(Idx::SimplicityLight));
    QVERIFY(!s.setLightIndex(Idx::tavrinNight));
    QVERIFY(!s.setLightIndex(Idx::None));
    QVERIFY(!s.setNightIndex(Idx::None));
    QCOMPARE(s.nightIndex, Idx::tavrinNight);
    QCOMPARE(s.lightIndex, Idx::SimplicityLight);
    // Created after the refused picks, so the count covers only the accepted one.
    QSignalSpy rebuildSpy(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
    QVERIFY(s.setLightIndex(Idx::GlassLight));
    QCOMPARE(s.index, Idx::GlassLight); // the model re-applied, with a rebuild
    QCOMPARE(rebuildSpy.count(), 1);
    // The pick is stored and reported as accepted even though the current model does not show it;
    // it appears once the Night model is set below.
    QVERIFY(s.setNightIndex(Idx::NormalNight));
    QCOMPARE(s.index, Idx::GlassLight); // the Light model shows no night theme
    finished(s.setUseModel(Model::Night));
    QCOMPARE(s.index, Idx::NormalNight);
}

void ThemeStoreBaseTest::followSystem()
{
    Store s;
    FakeColorScheme scheme;
    // Set before the store follows the scheme, so the first theme comes from reading the current
    // state and not from a change signal.
    scheme.setDark(true);
    s.setColorScheme(&scheme);
    finished(s.setUseModel(Model::followSystem, false));
    QCOMPARE(s.index, Idx::tavrinNight);
    QVERIFY(s.isFollowingSystem());
    scheme.setDark(false);
    QCOMPARE(s.index, Idx::SimplicityLight);
    scheme.setDark(true);
    QCOMPARE(s.index, Idx::tavrinNight);
    // a store that goes away leaves no follower behind
    {
        // The inner store follows the same scheme and is destroyed at the closing brace. The
        // change after it must reach the outer store alone, not an object that no longer exists.
        Store other;
        other.setColorScheme(&scheme);
        finished(other.setUseModel(Model::followSystem, false));
    }
    scheme.setDark(false);
    QCOMPARE(s.index, Idx::SimplicityLight);
}

// Only one follower may be active at a time. Changing the model has to detach the system follower
// or stop the timer of the old one, or the old source would go on overriding the new choice.
void ThemeStoreBaseTest::changingModelLeavesTheOldFollower()
{
    ManualClock clock(localMs(0, 12, 0));
    Store s;
    FakeColorScheme scheme;
    s.setColorScheme(&scheme);
    finished(s.setUseModel(Model::followSystem, false));
    finished(s.setUseModel(Model::Night, false));
    QVERIFY(!s.isFollowingSystem());
    // Ends on light, where a follower still attached would have switched to SimplicityLight.
    scheme.setDark(true);
    scheme.setDark(false);
    QCOMPARE(s.index, Idx::tavrinNight);

    finished(s.setUseModel(Model::followTime, false));
    QCOMPARE(s.index, Idx::SimplicityLight);
    finished(s.setUseModel(Model::Night, false));
    QVERIFY(!s.isFollowingTime());
    QVERIFY(!s.lastFollowTimePoint());
    QCOMPARE(clock.pendingTimers(), 0);
    // A full day crosses both boundaries and ends at noon, when a timer still running would show
    // the light theme.
    clock.advance(24 * 60 * 60 * 1000);
    QCOMPARE(s.index, Idx::tavrinNight);
    QSignalSpy changed(&s, &MyStore::changed);
    finished(s.setUseModel(Model::Light, false));
    QCOMPARE(changed.count(), s.isLoaded() ? 1 : 0); // the notice waits for the load
}

// The two lookups treat bad codes differently: a usage model falls back to followSystem, while a
// window background style gives an empty optional and leaves the choice to the caller.
void ThemeStoreBaseTest::codesAndNames()
{
    using C = MyThemeUseModel_c;
    QCOMPARE(C::fromCode(1), Model::Light);
    QCOMPARE(C::fromCode(2), Model::Night);
    QCOMPARE(C::fromCode(3), Model::followSystem);
    QCOMPARE(C::fromCode(4), Model::followTime);
    for (const std::optional<qint64> bad :
        {std::optional<qint64>(), std::optional<qint64>(0), std::optional<qint64>(5), std::optional<qint64>(-1)})
        QCOMPARE(C::fromCode(bad), Model::followSystem);
    QCOMPARE(C::toCode(Model::followTime), 4);
    QCOMPARE(C::toName(Model::Light), QStringLiteral("固定白昼"));
    QCOMPARE(C::toName(Model::Night), QStringLiteral("固定夜间"));
    QCOMPARE(C::toName(Model::followSystem), QStringLiteral("跟随系统"));
    QCOMPARE(C::toName(Model::followTime), QStringLiteral("跟随时间"));

    using W = MyThemeWindowBackgroundStyle_c;
    using S = MyThemeWindowBackgroundStyle_e;
    const QStringList names = {"默认", "透明", "半透明", "模糊 • 毛玻璃", "模糊 • 云母"};
    for (int code = 1; code <= 5; ++code) {
        // value() throws if a code has no style, so a gap between 1 and 5 fails the test.
        const S style = W::toEnum(code).value();
        QCOMPARE(W::toCode(style), code);
        QCOMPARE(W::toName(style), names[code - 1]);
    }
    QVERIFY(!W::toEnum(0) && !W::toEnum(6) && !W::toEnum(std::nullopt));
}

void ThemeStoreBaseTest::marginsJson_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<MyPadding_c>("expected");
    // The initialiser order is top, bottom, left, right, as this row shows with four different
    // values.
    QTest::newRow("reals") << R"({"top":0.1,"bottom":0.2,"left":0.05,"right":0.0})" << MyPadding_c {0.1, 0.2, 0.05, 0};
    QTest::newRow("whole numbers read as reals") << R"({"top":0,"bottom":0,"left":0,"right":0})" << MyPadding_c {};
    QTest::newRow("a missing key is 0") << R"({"left":0.25})" << MyPadding_c {0, 0, 0.25, 0};
    // One wrong type discards the whole record: bottom is a valid 0.2 but still reads as 0.
    QTest::newRow("text value: all 0") << R"({"top":"0.1","bottom":0.2})" << MyPadding_c {};
    QTest::newRow("not an object") << "[0.1,0.2]" << MyPadding_c {};
    QTest::newRow("not JSON") << "top" << MyPadding_c {};
    // 0.5 + 0.5 takes up the full height, leaving 1 - 1 = 0 for the view, so the record is reset
    // to no margins.
    QTest::newRow("nothing left of the view") << R"({"top":0.5,"bottom":0.5})" << MyPadding_c {};
    QTest::newRow("negative") << R"({"left":-0.1})" << MyPadding_c {};
}

void ThemeStoreBaseTest::marginsJson()
{
    QFETCH(QString, text);
    QFETCH(MyPadding_c, expected);
    QCOMPARE(MyPadding_c::fromJsonStr(text), expected);
}

// Covers writing, reading back and refusing bad input. A picture is stored as one string, its info
// as JSON directly followed by the path, and an unset picture is written as null.
void ThemeStoreBaseTest::backgroundPicturesJson()
{
    MyThemeBackgroundImg_c b;
    b.img
        = MySrcImage_c::fromMySrc(MySrcPlain_c(QStringLiteral("/home/u/图片/bg.png"), MySrcInfo_c(MySrcType_e::Local)));
    const QString text = JsonHelper::dump(b.toJson());
    // The info object sits inside a JSON string, so its quotes are escaped a second time.
    QCOMPARE(
        text, QStringLiteral("{\"img\":\"{\\\"type\\\":\\\"local\\\"}/home/u/图片/bg.png\",\"musicWarpImg\":null}"));
    const auto back = MyThemeBackgroundImg_c::fromJsonStr(text);
    QVERIFY(back.img && !back.musicWarpImg);
    QCOMPARE(back.img->src, QStringLiteral("/home/u/图片/bg.png"));
    QCOMPARE(back.img->info->type, MySrcType_e::Local);

    // a text without info is an Undefined locator
    const auto plain = MyThemeBackgroundImg_c::fromJsonStr(QStringLiteral("{\"musicWarpImg\":\"https://a/b.jpg\"}"));
    QCOMPARE(plain.musicWarpImg->info->type, MySrcType_e::Undefined);
    QVERIFY(!plain.img);
    // Capturing starts here, after the good reads, so the count of 3 belongs to the three bad
    // texts below.
    LogCapture log;
    // One bad entry empties the whole record; the valid musicWarpImg text is not kept.
    QVERIFY(MyThemeBackgroundImg_c::fromJsonStr(QStringLiteral("{\"img\":5,\"musicWarpImg\":\"x\"}")).isEmpty());
    QVERIFY(MyThemeBackgroundImg_c::fromJsonStr("[]").isEmpty());
    QVERIFY(MyThemeBackgroundImg_c::fromJsonStr("").isEmpty());
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("json 解析错误")), 3);
    QCOMPARE(
        JsonHelper::dump(MyThemeBackgroundImg_c().toJson()), QStringLiteral("{\"img\":null,\"musicWarpImg\":null}"));
    // Zeros are written as 0.0, so the numbers stay reals in the saved text; reading accepts whole
    // numbers too, as marginsJson_data shows.
    QCOMPARE(JsonHelper::dump(MyPadding_c {0.1, 0, 0, 0}.toJson()),
        QStringLiteral("{\"top\":0.1,\"bottom\":0.0,\"left\":0.0,\"right\":0.0}"));
}

// Margins are fractions of the window, so the view size follows both the padding and the window
// size. The second half checks that pictures are picked by the light or night kind of the current
// theme.
void ThemeStoreBaseTest::viewSizeAndPictures()
{
    Store s;
    MyScale::get().setWindowSize(960, 540);
    QSignalSpy viewSpy(&s, &MyThemeStoreBase::viewChanged);
    // With a 960 by 540 window, top and bottom leave 1 - 0.2 = 0.8 of the height, 432, and left
    // leaves 0.75 of the width, 720. The shorter side is therefore the height.
    finished(s.setWindowPadding({0.1, 0.1, 0.25, 0}, false));
    QCOMPARE(viewSpy.count(), 1);
    QCOMPARE(s.viewHeight(), 540 * 0.8);
    QCOMPARE(s.viewWidth(), 960 * 0.75);
    QCOMPARE(s.viewMinLine(), 540 * 0.8);
    QSignalSpy rebuildSpy(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
    finished(s.setWindowScan(1.25));
    QCOMPARE(s.windowScan, 1.25);
    QCOMPARE(rebuildSpy.count(), 1);
    // The store has to react to the window size itself; no setter of its own is called here.
    MyScale::get().setWindowSize(1280, 720);
    QCOMPARE(s.property("viewHeight").toDouble(), 720 * 0.8);
    // One notice each for the padding, the scan and the new window size.
    QCOMPARE(viewSpy.count(), 3);

    s.lightBackgroundImg.img
        = MySrcImage_c::fromMySrc(MySrcPlain_c(QStringLiteral("day.png"), MySrcInfo_c(MySrcType_e::Local)));
    s.nightBackgroundImg.img
        = MySrcImage_c::fromMySrc(MySrcPlain_c(QStringLiteral("night.png"), MySrcInfo_c(MySrcType_e::Local)));
    // Only the night record gets this picture, so the light theme below must return nothing rather
    // than borrow it.
    s.nightBackgroundImg.musicWarpImg = s.nightBackgroundImg.img;
    QCOMPARE(s.getBackgroundImg()->src, QStringLiteral("night.png")); // None is not a light theme
    finished(s.setIndex(Idx::GlassLight, false));
    QCOMPARE(s.getBackgroundImg()->src, QStringLiteral("day.png"));
    QVERIFY(!s.getMusicWarpBackgroundImg());
    finished(s.setIndex(Idx::GlassNight, false));
    QCOMPARE(s.getMusicWarpBackgroundImg()->src, QStringLiteral("night.png"));

    finished(s.initWindowsBackgroundStyle(MyThemeWindowBackgroundStyle_e::Mica));
    finished(s.setWindowBackgroundStyle(MyThemeWindowBackgroundStyle_e::Acrylic));
    QCOMPARE(s.windowBackgroundStyle, MyThemeWindowBackgroundStyle_e::Acrylic);
    // The applied style keeps the value it was initialised with; choosing another one changes only
    // the selected style.
    QCOMPARE(s.appliedWindowBackgroundStyle, MyThemeWindowBackgroundStyle_e::Mica);
}

// A tint is returned only when a night theme is showing and the switch is on, so each condition is
// turned off in turn.
void ThemeStoreBaseTest::nightTint()
{
    Store s;
    QSignalSpy rebuildSpy(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
    QVERIFY(!s.imageForegroundColor()); // None is no night theme
    // With None showing there was no tint to remove, and no rebuild is requested.
    finished(s.setEnableNightImageForegroundColor(false));
    QCOMPARE(rebuildSpy.count(), 0);
    finished(s.setIndex(Idx::SimplicityNight, false));
    QVERIFY(!s.imageForegroundColor());
    QSignalSpy tintSpy(&s, &MyThemeStoreBase::imageForegroundColorChanged);
    // Now a night theme is showing, so the tint really appears, with one notice and one rebuild.
    finished(s.setEnableNightImageForegroundColor(true));
    QCOMPARE(rebuildSpy.count(), 1);
    QCOMPARE(tintSpy.count(), 1);
    QCOMPARE(s.imageForegroundColor(), std::optional(myArgb(0x80000000)));
    QCOMPARE(s.property("imageForegroundColor").value<QColor>(), myArgb(0x80000000));
    finished(s.setEnableNightImageForegroundColor(true, false));
    QCOMPARE(rebuildSpy.count(), 1);
}

WVN_TEST_MAIN(ThemeStoreBaseTest)
#include "theme_store_base_test.moc"
