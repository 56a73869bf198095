// test-label: uikit
#include "quillon/componets/global/button.h"
#include "quillon/store/theme.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <stdexcept>

namespace {
// An action that waits for the test to let it finish.
struct Gate {
    int runs = 0;
    bool fail = false;
    QCoro::Task<> action()
    {
        ++runs;
        co_await Clock::sleep(std::chrono::milliseconds(1000));
        if (fail)
            throw std::runtime_error("the action failed");
    }
};
} // namespace

class ButtonTest : public QObject {
    Q_OBJECT
private slots:
    void width_data();
    void width();
    void contentColour_data();
    void contentColour();
    void decorationByLook();
    void asyncTapRunsOnceWhileLoading();
    void failedActionFreesTheButton();
    void viewDrivenAction();
};

void ButtonTest::width_data()
{
    QTest::addColumn<double>("h");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("width");
    QTest::newRow("label with spaces, no icon") << 144.0 << false << true << QStringLiteral(" 确定 ") << 1.0 << 288.0;
    QTest::newRow("icon with shadow, two characters") << 128.0 << true << true << QStringLiteral("播放") << 1.0 << 256.0;
    QTest::newRow("icon without shadow: the gap is scaled")
        << 128.0 << true << false << QStringLiteral("播放") << 0.5 << 64.0 + 128.0 + 10.0;
    QTest::newRow("icon only, shadow") << 128.0 << true << true << QString() << 1.0 << 128.0;
    QTest::newRow("icon only, no shadow") << 128.0 << true << false << QString() << 1.0 << 84.0;
    QTest::newRow("nothing") << 128.0 << false << false << QString() << 1.0 << 0.0;
    QTest::newRow("UTF-16 code units: one astral character counts twice")
        << 100.0 << false << false << QString::fromUtf8("\xF0\x9F\x8E\xB5") << 1.0 << 100.0;
}

void ButtonTest::width()
{
    QFETCH(double, h);
    QFETCH(bool, icon);
    QFETCH(bool, shadow);
    QFETCH(QString, text);
    QFETCH(double, factor);
    QFETCH(double, width);
    QCOMPARE(MyBtnRules_c::width(h, icon, shadow, text, factor), width);
}

void ButtonTest::contentColour_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<bool>("hasTap");
    QTest::addColumn<QColor>("given");
    QTest::addColumn<QString>("expect");
    const QColor none;
    QTest::newRow("selected") << true << true << true << none << "selected";
    QTest::newRow("shadow") << false << true << true << none << "shadow";
    QTest::newRow("plain") << false << false << true << none << "plain";
    QTest::newRow("no action: disabled, even selected") << true << true << false << none << "disabled";
    QTest::newRow("a given colour wins, also without action") << false << false << false << QColor(Qt::red) << "given";
}

void ButtonTest::contentColour()
{
    QFETCH(bool, selected);
    QFETCH(bool, shadow);
    QFETCH(bool, hasTap);
    QFETCH(QColor, given);
    QFETCH(QString, expect);
    const MyTheme_c t = MyTheme_c::tavrinLight().extension();
    const std::map<QString, QColor> expected {{"selected", t.btnSelectedColor()}, {"shadow", t.btnShadowColor()},
        {"plain", t.iconColor()}, {"disabled", t.btnDisabledColor()}, {"given", QColor(Qt::red)}};
    // the theme's roles differ, so a wrong pick cannot pass by accident
    QVERIFY(t.btnSelectedColor() != t.btnShadowColor() && t.btnShadowColor() != t.btnDisabledColor());
    const auto c = MyBtnRules_c::contentColor(
        t, selected, shadow, hasTap, given.isValid() ? std::optional<QColor>(given) : std::nullopt);
    QCOMPARE(c, expected.at(expect));
}

void ButtonTest::decorationByLook()
{
    const MyTheme_c t = MyTheme_c::tavrinLight().extension();
    const auto sel = MyBtnRules_c::decoration(t, 128, 256, true, true, false);
    const auto shadow = MyBtnRules_c::decoration(t, 128, 256, false, true, false);
    QVERIFY(sel && shadow);
    QCOMPARE(*sel, t.fields().btnSelectedDecorationFn(128, 256, MyBoxShape_e::Rectangle, false));
    QCOMPARE(*shadow, t.fields().btnShadowDecorationFn(128, 256, MyBoxShape_e::Rectangle, false));
    QVERIFY(!MyBtnRules_c::decoration(t, 128, 256, false, false, false));
    // the full-width button keeps the look with corners of 48 units
    const auto full = MyBtnRules_c::fullDecoration(t, 144, 600, true, true, false);
    QVERIFY(full && full->corners);
    QCOMPARE(full->corners->topRight, MyLen_c::units(48));
    QCOMPARE(full->color, sel->color);
    // a theme without the builder gives none
    const MyTheme_c bare = MyTheme_c::getBaseTheme().extension();
    if (!bare.fields().btnSelectedDecorationFn)
        QVERIFY(!MyBtnRules_c::decoration(bare, 128, 256, true, true, false));
}

void ButtonTest::asyncTapRunsOnceWhileLoading()
{
    ManualClock clock;
    Clock::install(&clock);
    Gate gate;
    MyAsyncTap tap;
    tap.setAction([&gate] { return gate.action(); });
    QSignalSpy loading(&tap, &MyAsyncTap::isLoadingChanged);
    QVERIFY(tap.trigger());
    QVERIFY(tap.isLoading());
    QVERIFY(!tap.trigger()); // a second tap while it runs is refused
    QCOMPARE(gate.runs, 1);
    clock.advance(1000);
    QVERIFY(!tap.isLoading());
    QCOMPARE(loading.count(), 2);
    QVERIFY(tap.trigger());
    QCOMPARE(gate.runs, 2);
    clock.advance(1000);
    Clock::install(nullptr);
}

void ButtonTest::failedActionFreesTheButton()
{
    ManualClock clock;
    Clock::install(&clock);
    Gate gate;
    gate.fail = true;
    MyAsyncTap tap;
    tap.setAction([&gate] { return gate.action(); });
    bool caught = false;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await tap.run();
        } catch (const std::runtime_error &) {
            caught = true;
        }
    };
    QCoro::Task<> t = run();
    QVERIFY(tap.isLoading());
    clock.advance(1000);
    QVERIFY(caught); // the failure reaches the caller of the tap
    QVERIFY(!tap.isLoading()); // and the button takes taps again
    Clock::install(nullptr);
}

void ButtonTest::viewDrivenAction()
{
    MyAsyncTap tap;
    QSignalSpy started(&tap, &MyAsyncTap::started);
    QVERIFY(tap.trigger());
    QVERIFY(!tap.trigger());
    QCOMPARE(started.count(), 1);
    tap.finish();
    QVERIFY(!tap.isLoading());
    QVERIFY(tap.trigger());
    QCOMPARE(started.count(), 2);
}

WVN_TEST_MAIN(ButtonTest)
#include "button_test.moc"
