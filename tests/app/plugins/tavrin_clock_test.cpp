// test-label: plugins
#include "app/plugins/tavrin_clock.h"
#include "entity/plugin_item.h"
#include "support/test_support.h"

#include <QTest>

// The clock's angles and its controls' show and hide rule on the manual clock; the
// descriptor's version texts, JSON reading and the catalogue row's button.
class TavrinClockTest : public QObject {
    Q_OBJECT
private slots:
    // Pure functions of a given time, so no clock is needed here. The two instants lie one second
    // apart on either side of an hour change.
    void anglesAtInstants()
    {
        const QDateTime before(QDate(2024, 5, 6), QTime(9, 59, 59));
        const QDateTime after(QDate(2024, 5, 6), QTime(10, 0, 0));
        // the hour hand moves on with the minutes: 9:59 is all but at 10
        QCOMPARE(WvnTavrinClock::hourAngleAt(before), 299.5);
        // An hour is worth 30 degrees and a minute half a degree, so 9:59 gives 270 + 29.5 and
        // 10:00 gives 300. The 59 seconds add nothing to either hand.
        QCOMPARE(WvnTavrinClock::hourAngleAt(after), 300.0);
        QCOMPARE(WvnTavrinClock::hourAngleAt(QDateTime(QDate(2024, 5, 6), QTime(9, 30))), 285.0);
        QCOMPARE(WvnTavrinClock::minuteAngleAt(before), 354.0);
        QCOMPARE(WvnTavrinClock::minuteAngleAt(after), 0.0);
        // 21 * 30 + 15 = 645: the angle is not reduced to a single turn.
        QCOMPARE(WvnTavrinClock::hourAngleAt(QDateTime(QDate(2024, 5, 6), QTime(21, 30))), 645.0); // hours of 0..23
        QCOMPARE(WvnTavrinClock::secondAnimationMs, 200);
        QCOMPARE(WvnTavrinClock::dateTextAt(after), QStringLiteral("5月6日  周一"));
        // The sides are not interchangeable: a wide area gives 70 % of its height (500 to 350), a
        // tall one 80 % of its width (500 to 400).
        QCOMPARE(WvnTavrinClock::faceSide(1000, 500), 350.0);
        QCOMPARE(WvnTavrinClock::faceSide(500, 1000), 400.0);
    }

    // Qt Test runs secondHandSteps once for each row. The times are whole seconds, and the angle
    // is where the hand stood at "from".
    void secondHandSteps_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("animated");
        const qint64 at58 = 1700000038; // :58 of a minute
        QTest::newRow("a second on") << 348.0 << at58 << at58 + 1 << 354.0 << true;
        QTest::newRow("59 to 0 goes forward") << 354.0 << at58 + 1 << at58 + 2 << 360.0 << true;
        // 348 + 3 * 6 = 366. The angle may pass 360, because wrapping it to 6 would turn an
        // animated hand backwards through the whole dial.
        QTest::newRow("a late refresh: three seconds") << 348.0 << at58 << at58 + 3 << 366.0 << true;
        // A snap takes the angle from the new time alone: :58 plus 5 seconds is :03, hence 18. The
        // 8 whole hours do not change it.
        QTest::newRow("an 8-hour suspend snaps") << 348.0 << at58 << at58 + 8 * 3600 + 5 << 18.0 << false;
        QTest::newRow("the clock set back snaps") << 348.0 << at58 << at58 - 10 << 288.0 << false;
        QTest::newRow("the clock set back a second snaps") << 348.0 << at58 << at58 - 1 << 342.0 << false;
    }
    void secondHandSteps()
    {
        QFETCH(double, angle);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        const WvnTavrinClock::SecondHand hand = WvnTavrinClock::secondHandAfter(angle, from, to);
        QTEST(hand.angle, "expected");
        QTEST(hand.animated, "animated");
    }

    void secondHandOnThePage()
    {
        // the page follows its clock: small steps turn, a suspend snaps, and the hand
        // hears whether to turn before it hears the new angle
        ManualClock clock;
        // Built after the clock and so destroyed before it; the page never outlives the clock it
        // follows.
        WvnTavrinClock page;
        QStringList heard;
        connect(&page, &WvnTavrinClock::secondStepChanged, this, [&] { heard << QStringLiteral("step %1").arg(page.secondAnimated()); });
        // Repeated time signals are folded into one entry, so the list shows only the order of
        // steps and moves.
        connect(&page, &WvnTavrinClock::timeChanged, this, [&] {
            if (heard.isEmpty() || heard.last() != QStringLiteral("time"))
                heard << QStringLiteral("time");
        });
        QVERIFY(!page.secondAnimated());
        const double start = page.secondAngle();
        // Looks at the entry right after the first such step. value() gives an empty string past
        // the end, so a step with no move after it fails the check.
        const auto turnsThenMoves = [&heard](const QString &step) {
            const qsizetype i = heard.indexOf(step);
            return i >= 0 && heard.value(i + 1) == QStringLiteral("time");
        };
        clock.advance(1000);
        QCOMPARE(page.secondAngle(), start + 6);
        QVERIFY(page.secondAnimated());
        QVERIFY2(turnsThenMoves(QStringLiteral("step 1")), qPrintable(heard.join(u',')));
        // a suspend of 8 hours, then the clock set back a minute: each snaps
        for (const qint64 shift : {qint64(8) * 3600 * 1000, qint64(-60000)}) {
            // Without this, indexOf could find a step from the previous pass.
            heard.clear();
            clock.shiftWall(shift);
            // The shift only moves the wall time; this short advance lets the page's 100 ms
            // refresh notice it.
            clock.advance(100);
            QVERIFY(!page.secondAnimated());
            // After a snap the angle is back within one turn, whatever it had added up to before.
            QVERIFY(page.secondAngle() >= 0 && page.secondAngle() < 360);
            // An ordinary second turns the animation on again, so the next pass also starts from
            // an animated hand.
            clock.advance(1000);
            QVERIFY(page.secondAnimated());
            QVERIFY2(turnsThenMoves(QStringLiteral("step 0")), qPrintable(heard.join(u',')));
        }
    }

    void controlsShowAndHide()
    {
        ManualClock clock;
        WvnTavrinClock page;
        QVERIFY(page.controlsHidden());
        page.setIsHideMax(false);
        QVERIFY(!page.controlsHidden());
        clock.advance(400);
        page.setIsHideMax(false); // inside the guard: not taken, the hide stays due at 3000
        // 400 + 2599 = 2999, one millisecond before the hide. Had the second call been taken, the
        // controls would stay until 3400.
        clock.advance(2599);
        QVERIFY(!page.controlsHidden());
        clock.advance(1);
        QVERIFY(page.controlsHidden());
        page.setIsHideMax(false);
        clock.advance(200);
        // The guard does not hold back hiding: this comes only 200 ms after the show.
        page.setIsHideMax(true); // leaving hides at once
        QVERIFY(page.controlsHidden());
        page.setIsHideMax(false); // a return within 500 ms stays hidden
        QVERIFY(page.controlsHidden());
        // 200 + 300 makes exactly 500 ms since the last accepted show, which is enough. The guard
        // runs neither from the hide nor from the refused call.
        clock.advance(300);
        page.setIsHideMax(false);
        QVERIFY(!page.controlsHidden());
        // the time follows the clock every 100 ms
        const QString before = page.digitalText();
        // A whole minute changes the text even if it shows no seconds.
        clock.advance(60 * 1000);
        QVERIFY(page.digitalText() != before);
    }

    void versionTexts_data()
    {
        QTest::addColumn<qint64>("v");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << qint64(-1) << "0.99.99";
        QTest::newRow("one") << qint64(1) << "0.0.1";
        QTest::newRow("the app") << qint64(1700) << "0.17.0";
        // Two decimal digits each for the last two parts: 10203 is 1 * 10000 + 2 * 100 + 3.
        QTest::newRow("1.2.3") << qint64(10203) << "1.2.3";
    }
    void versionTexts()
    {
        QFETCH(qint64, v);
        QFETCH(QString, text);
        QCOMPARE(MyPluginItem_c::versionString(v), text);
    }

    void descriptorFromJson()
    {
        // Answers true for every tag, so a true isInstalled below can be told from a plain false
        // default.
        const auto none = [](qint64) { return true; };
        for (const char *bad : {R"({"tag":0})", R"({"tag":-3})", R"({"tag":11})", R"({})"})
            QVERIFY(!MyPluginItem_c::fromJson(Json::parse(bad), none));
        const auto read = MyPluginItem_c::fromJson(Json::parse(R"({"tag":5})"), none);
        QVERIFY(read);
        QCOMPARE(read->name, QString()); // never the built-in texts
        QCOMPARE(read->depict, QString());
        QVERIFY(read->isInstalled); // missing: asks the store
        // Captures from here on, so the count below covers just the two wrongly typed texts: a
        // string tag and a numeric name.
        LogCapture log;
        QVERIFY(!MyPluginItem_c::fromJsonStr(QStringLiteral(R"({"tag":"5"})"), none));
        QVERIFY(!MyPluginItem_c::fromJsonStr(QStringLiteral(R"({"tag":5,"name":3})"), none));
        QCOMPARE(log.records.size(), 2);
        // The dump is compared as text, so the order of the fields counts as well as their values.
        QCOMPARE(JsonHelper::dump(MyPluginItem_c::baseInit(9, false)->toJson()),
            QStringLiteral(R"({"tag":9,"name":"拟物时钟","info":"• 拟物风格的时钟，会跟随主题切换 明、暗 颜色","depict":"* 拟物风格的时钟，会跟随主题切换 明、暗 颜色\n## 安装后：\n* 在『功能主页』有快捷入口\n","version":1,"config":{},"minLimitAppVersion":-1,"maxLimitAppVersion":-1,"isInstalled":false})"));
    }

    void rowButton_data()
    {
        QTest::addColumn<qint64>("tag");
        QTest::addColumn<qint64>("offered");
        // -2 is this table's own mark; -1 is taken by an installed plugin that carries no version.
        QTest::addColumn<qint64>("installed"); // -2: not installed
        QTest::addColumn<int>("button");
        QTest::newRow("supported, not installed") << qint64(1) << qint64(2) << qint64(-2) << int(PluginButton_e::Install);
        QTest::newRow("tag 4 never installs") << qint64(4) << qint64(1) << qint64(-2) << int(PluginButton_e::None);
        QTest::newRow("installed older: update") << qint64(1) << qint64(2) << qint64(1) << int(PluginButton_e::Update);
        // 3 against 2: an older offer is not presented as an update.
        QTest::newRow("installed newer than offered: remove") << qint64(1) << qint64(2) << qint64(3) << int(PluginButton_e::Remove);
        QTest::newRow("installed without version: update") << qint64(9) << qint64(1) << qint64(-1) << int(PluginButton_e::Update);
        QTest::newRow("same version: remove") << qint64(9) << qint64(1) << qint64(1) << int(PluginButton_e::Remove);
    }
    void rowButton()
    {
        QFETCH(qint64, tag);
        QFETCH(qint64, offered);
        QFETCH(qint64, installed);
        QFETCH(int, button);
        MyPluginItem_c item;
        item.tag = tag;
        item.version = offered;
        std::optional<MyPluginItem_c> have;
        if (installed != -2) {
            // Copied from the offered item, so the two differ in version alone.
            have = item;
            have->version = installed;
        }
        QCOMPARE(int(pluginButton(item, have)), button);
    }
};

WVN_TEST_MAIN(TavrinClockTest)
#include "tavrin_clock_test.moc"
