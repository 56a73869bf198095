// test-label: uikit
#include "quillon/componets/global/layout.h"
#include "quillon/componets/global/scale.h"
#include "support/test_support.h"

// Checks how a window size becomes a scale factor and how layout records turn design units into
// pixels with it. The factor lives in the MyScale singleton, so a test sets the window first and
// reads the records afterwards, and cleanup puts the factor back to 1 for the next test. Qt Test
// runs a _data slot before the function of the same name and calls that function once per row. The
// breakpoint, duration and code tests use static rules and need no window.
class ScaleTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { MyScale::get().setFactor(1); }
    void factor_data();
    void factor();
    void recordsReadScaledValues();
    void borderRadiusFixedOrFollowing();
    void breakpoints_data();
    void breakpoints();
    void routeAnimatedDuration_data();
    void routeAnimatedDuration();
    void storedCodesAndNames();
};

void ScaleTest::factor_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("factor");
    // The rows fit the smaller of w / 1080 and max(h, 700) / 1920, then divided by s. Here 540 is
    // raised to 700, and 700 / 1920 = 0.3646 is below 960 / 1080 = 0.8889.
    QTest::newRow("960 x 540: height counts as 700") << 960.0 << 540.0 << 1.0 << 700.0 / 1920;
    QTest::newRow("1280 x 720") << 1280.0 << 720.0 << 1.0 << 0.375;
    QTest::newRow("1920 x 1080") << 1920.0 << 1080.0 << 1.0 << 0.5625;
    QTest::newRow("tall 800 x 1200") << 800.0 << 1200.0 << 1.0 << 0.625;
    QTest::newRow("below 700 changes nothing") << 960.0 << 400.0 << 1.0 << 700.0 / 1920;
    QTest::newRow("narrow and low: the width decides") << 300.0 << 400.0 << 1.0 << 300.0 / 1080;
    // The floor of 700 applies to the undivided height: 720 / 1920 = 0.375, then halved.
    QTest::newRow("window scale 2 halves it") << 1280.0 << 720.0 << 2.0 << 0.1875;
    QTest::newRow("a bad scale counts as 1") << 1280.0 << 720.0 << 0.0 << 0.375;
}

void ScaleTest::factor()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(double, s);
    QFETCH(double, factor);
    QCOMPARE(MyScale::factorFor(w, h, s), factor);
    MyScale::get().setWindow(w, h, s);
    // The stored factor must agree with the static calculation for the same input.
    QCOMPARE(MyScale::get().factor(), factor);
    // The width comes back as it was passed, also in the row with a window scale of 2.
    QCOMPARE(MyScale::get().windowWidth(), w);
}

void ScaleTest::recordsReadScaledValues()
{
    MyScale::get().setWindow(960, 540, 1);
    QCOMPARE(qRound(MyScale::get().factor() * 1e6), 364583);
    QVERIFY(qAbs(MyScale::get().u(128) - 46.67) < 0.01);
    // a radius truncates to whole pixels, insets do not
    const MyRadius r15 {15};
    // 15 x 0.364583 = 5.46875, which a radius cuts to 5.
    QCOMPARE(r15.x(), 5.0);
    QCOMPARE(MyScale::get().r(15), 5.0);
    QCOMPARE(MyEdgeInsets::all(15).left(), 5.46875);
    const MyOffset offset {15, -15};
    QCOMPARE(offset.dy(), -5.46875);
    // a constant record follows the window
    const MyEdgeInsets insets = MyEdgeInsets::symmetric(100, 40);
    MyScale::get().setWindow(1920, 1080, 1);
    // The first argument of symmetric gives left, the second gives top: 100 x 0.5625 = 56.25 and
    // 40 x 0.5625 = 22.5.
    QCOMPARE(insets.left(), 56.25);
    QCOMPARE(insets.top(), 22.5);
    QCOMPARE(r15.x(), 8.0); // 8.4375
}

void ScaleTest::borderRadiusFixedOrFollowing()
{
    MyScale::get().setWindow(960, 540, 1);
    // circularRInt fixes its pixels when it is built, while circular keeps the 15 units and scales
    // them at each read. Both give 5 until the window changes.
    const MyBorderRadius fixed = MyBorderRadius::circularRInt(15);
    const MyBorderRadius following = MyBorderRadius::circular(15);
    QCOMPARE(fixed.topLeftAt(), 5.0);
    QCOMPARE(following.topLeftAt(), 5.0);
    MyScale::get().setWindow(1920, 1080, 1);
    QCOMPARE(fixed.topLeftAt(), 5.0);
    QCOMPARE(following.topLeftAt(), 8.0);
    // as a decoration's corners they read the same way
    QCOMPARE(MyCorners_c::read(following.corners().bottomRight, MyScale::get().factor()), 8.0);
}

void ScaleTest::breakpoints_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<bool>("column");
    QTest::newRow("square is a row (end exclusive)") << 700.0 << 700.0 << false;
    QTest::newRow("taller than wide") << 699.0 << 700.0 << true;
    QTest::newRow("wide") << 960.0 << 540.0 << false;
    // With no height the layout is not a column, yet the row breakpoint does not match either,
    // hence the h > 0 in the check below.
    QTest::newRow("no height yet") << 960.0 << 0.0 << false;
}

void ScaleTest::breakpoints()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(bool, column);
    QCOMPARE(MyAdaptiveVHLayout_c::isColumn(w, h), column);
    QCOMPARE(MyAdaptiveVHLayout_c::rowBreakpoint.conforms(w, h), !column && h > 0);
    QVERIFY(MyScaleBreakpoints {}.conforms(1, 1e9)); // open on both sides
}

void ScaleTest::routeAnimatedDuration_data()
{
    QTest::addColumn<bool>("isColumn");
    QTest::addColumn<bool>("medium");
    QTest::addColumn<bool>("useColumn");
    QTest::addColumn<int>("ms");
    QTest::newRow("row, animation Low") << false << false << false << 400;
    // A row at medium animation gets the long time; isColumn or useColumn brings it back to 400
    // ms.
    QTest::newRow("row, animation Medium") << false << true << false << 1000;
    QTest::newRow("column") << true << true << false << 400;
    QTest::newRow("useColumn") << false << true << true << 400;
}

void ScaleTest::routeAnimatedDuration()
{
    QFETCH(bool, isColumn);
    QFETCH(bool, medium);
    QFETCH(bool, useColumn);
    QFETCH(int, ms);
    QCOMPARE(MyAdaptiveVHLayout_c::routeAnimatedDurationMs(isColumn, medium, useColumn), ms);
}

void ScaleTest::storedCodesAndNames()
{
    QCOMPARE(MyDirection_c::fromCode(1), MyDirection_e::LeftToRight);
    QCOMPARE(MyDirection_c::fromCode(4), MyDirection_e::BottomToTop);
    // Valid codes run from 1 to 4, so both neighbours and a missing code give an empty optional.
    QVERIFY(!MyDirection_c::fromCode(0));
    QVERIFY(!MyDirection_c::fromCode(5));
    QVERIFY(!MyDirection_c::fromCode(std::nullopt));
    QCOMPARE(MyDirection_c::toCode(MyDirection_e::TopToBottom), 3);
    QCOMPARE(MyBoxFit_c::toName(MyBoxFit_e::contain), QStringLiteral("自适应"));
    QCOMPARE(MyBoxFit_c::toName(MyBoxFit_e::scaleDown), QStringLiteral("缩放"));
    QCOMPARE(MyBoxFit_c::toName(MyBoxFit_e::fitHeight), QStringLiteral("填充高度"));
}

WVN_TEST_MAIN(ScaleTest)
#include "scale_test.moc"
