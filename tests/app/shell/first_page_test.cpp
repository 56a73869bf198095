// test-label: shell
#include "app/shell/first_page.h"
#include "app/shell/route_table.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"

// Checks which pages the program opens at start, first as a plan and then on a real route stack.
// The table rows feed a first-start flag, a last version, a start page and the presence of ffmpeg
// into the choice, and compare the plan's home tab, the pages stacked on it and its flags. The
// last test carries a plan out on a navigator of its own, once with the tools' data page in the
// route table and once without it.
Q_DECLARE_METATYPE(WvnFirstPagePlan)

class FirstPageTest : public QObject {
    Q_OBJECT
private slots:
    void choose_data();
    void choose();
    void showNames();
    void startWithoutToolsLandsOnBuiltPagesOnly();
};

void FirstPageTest::choose_data()
{
    QTest::addColumn<bool>("firstStart");
    QTest::addColumn<qint64>("lastVersion"); // -1: never recorded
    QTest::addColumn<QString>("startPage");
    QTest::addColumn<bool>("ffmpeg");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<bool>("agreement");
    QTest::addColumn<bool>("whatIsNew");

    const qint64 v = WvnFirstPage::appVersion;
    // The configured start page has no effect here: "/musicWarp" is given, yet only "/hello" is
    // opened, and over the user tab.
    QTest::newRow("first start: agreement, tab 0, hello") << true << -1LL << "/musicWarp" << true << "/home/user" << QStringList{"/hello"} << true << false;
    QTest::newRow("same version, default page") << false << v << "/home/music" << true << "/home/music" << QStringList{} << false << false;
    QTest::newRow("same version, user tab") << false << v << "/home/user" << true << "/home/user" << QStringList{} << false << false;
    QTest::newRow("same version, now playing") << false << v << "/musicWarp" << true << "/home/music" << QStringList{"/musicWarp"} << false << false;
    QTest::newRow("same version, local songs") << false << v << "/songs/local" << true << "/home/music" << QStringList{"/songs/local"} << false << false;
    // "/hello" is a page that other rows open, but as a start page it counts as unknown, so
    // nothing is stacked on the music tab.
    QTest::newRow("same version, unknown name is the music tab") << false << v << "/hello" << true << "/home/music" << QStringList{} << false << false;
    QTest::newRow("after an update: what is new, start page ignored") << false << v - 1 << "/songs/local" << true << "/home/music" << QStringList{"/hello"} << false << true;
    // Differs from a first start by the flag: a missing version alone is treated like an update,
    // without the agreement.
    QTest::newRow("no version recorded") << false << -1LL << "" << true << "/home/music" << QStringList{"/hello"} << false << true;
    // The list runs from bottom to top, so the data page comes last and covers the start page,
    // which is still opened.
    QTest::newRow("tools missing: data page on top") << false << v << "/musicWarp" << false << "/home/music" << QStringList{"/musicWarp", "/global/initData"} << false << false;
}

void FirstPageTest::choose()
{
    QFETCH(bool, firstStart);
    QFETCH(qint64, lastVersion);
    QFETCH(QString, startPage);
    QFETCH(bool, ffmpeg);
    WvnFirstPageInput in;
    in.isFirstStartApp = firstStart;
    // For -1 the field keeps its default, so the choice sees an unset version and not a negative
    // number.
    if (lastVersion >= 0)
        in.lastStartAppVersion = lastVersion;
    in.startPageName = startPage;
    in.ffmpegPresent = ffmpeg;
    const WvnFirstPagePlan plan = WvnFirstPage::choose(in);
    QTEST(plan.home, "home");
    QTEST(plan.open, "open");
    QTEST(plan.agreement, "agreement");
    QTEST(plan.helloNewFuture, "whatIsNew");
    // Needs no column, since in each row the flag must be the opposite of ffmpeg.
    QCOMPARE(plan.initData, !ffmpeg);
}

void FirstPageTest::showNames()
{
    QCOMPARE(WvnFirstPage::getShowName(QString()), QStringLiteral("音乐主页"));
    QCOMPARE(WvnFirstPage::getShowName(QStringLiteral("/home/user")), QStringLiteral("功能主页"));
    QCOMPARE(WvnFirstPage::getShowName(QStringLiteral("/musicWarp")), QStringLiteral("播放页面"));
    QCOMPARE(WvnFirstPage::getShowName(QStringLiteral("/songs/local")), QStringLiteral("本地歌曲"));
}

void FirstPageTest::startWithoutToolsLandsOnBuiltPagesOnly()
{
    // the program's own table, and one where the tools' data page is not built
    QList<MyRoutePage_c> without;
    for (const MyRoutePage_c &r : WvnRoute_c::routeList())
        if (r.name != WvnFirstPage::initDataRoute)
            without << r;
    for (const bool built : {true, false}) {
        MyRoute_c nav;
        nav.setRoutes(built ? WvnRoute_c::routeList() : without);
        QCOMPARE(nav.has(WvnFirstPage::initDataRoute), built);
        WvnFirstPageInput in;
        in.lastStartAppVersion = WvnFirstPage::appVersion;
        in.startPageName = QStringLiteral("/musicWarp");
        in.ffmpegPresent = false;
        ScriptedPopup popup;
        // Must succeed in both rounds: a data page that cannot be opened does not make the start
        // fail.
        QVERIFY(wait(WvnFirstPage::openPages(WvnFirstPage::choose(in), {}, &nav)));
        if (built) {
            QCOMPARE(nav.stackNames(), (QStringList{"/home/music", "/musicWarp", WvnFirstPage::initDataRoute}));
            QVERIFY(popup.shown().filter(QStringLiteral("snack:")).isEmpty());
        } else {
            // never "/unknown": what is missing is said instead
            QCOMPARE(nav.stackNames(), (QStringList{"/home/music", "/musicWarp"}));
            QCOMPARE(popup.shown().filter(QStringLiteral("snack:")), QStringList{"snack:" + WvnFirstPage::missingToolsTitle()});
        }
        // The popup object is shared by both rounds, so it is reset before the next one.
        MyPopup::get().resetForTests();
    }
}

WVN_TEST_MAIN(FirstPageTest)
#include "first_page_test.moc"
