// test-label: shell
// The tabs page: the tab chosen by route, the shortcut table (key-down only), the row
// body's cover side and the home picture kept for the run.
#include "app/shell/tabs_page.h"
#include "quillon/manager/route.h"
#include "support/test_support.h"

#include <QSignalSpy>

// Lets the "action" column hold the enum and QTEST compare against it.
Q_DECLARE_METATYPE(WvnShortcut_e)

class TabsPageTest : public QObject {
    Q_OBJECT
private slots:
    void toTabsPageTakesOnlyTheTwoTabs();
    void shortcutTable_data();
    void shortcutTable();
    void escapeTogglesTheDrawerOncePerPress();
    void aPageOpenedClosesTheDrawer();
    void rowCoverSide_data();
    void rowCoverSide();
    void homePictureIsDrawnOnce();
};

void TabsPageTest::toTabsPageTakesOnlyTheTwoTabs()
{
    TabsPage page(AppStores{});
    QSignalSpy spy(&page, &TabsPage::currentIndexChanged);
    page.toTabsPage(1);
    QCOMPARE(page.currentIndex(), 1);
    // 2 and -1 lie just outside the two tabs and are ignored, not clamped: a clamped -1 would have
    // moved the page to tab 0.
    page.toTabsPage(2);
    page.toTabsPage(-1);
    QCOMPARE(page.currentIndex(), 1);
    page.toTabsPage(0);
    QCOMPARE(page.currentIndex(), 0);
    page.toTabsPage(0); // no change, no notice
    // Two real changes, 0 to 1 and back to 0; the refused values and the repeated 0 add nothing.
    QCOMPARE(spy.count(), 2);
}

void TabsPageTest::shortcutTable_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<WvnShortcut_e>("action");
    const int ctrl = Qt::ControlModifier;
    // Qt reports the main Return key and the keypad Enter as different keys, so both need a row.
    QTest::newRow("ctrl+return") << int(Qt::Key_Return) << ctrl << false << WvnShortcut_e::OpenMusicWarp;
    QTest::newRow("ctrl+keypad enter") << int(Qt::Key_Enter) << ctrl << false << WvnShortcut_e::OpenMusicWarp;
    QTest::newRow("return alone") << int(Qt::Key_Return) << 0 << false << WvnShortcut_e::None;
    QTest::newRow("f12") << int(Qt::Key_F12) << 0 << false << WvnShortcut_e::SwitchTheme;
    // Control matters for Return alone; F12 and space act the same with it or without it.
    QTest::newRow("ctrl+f12 acts as f12") << int(Qt::Key_F12) << ctrl << false << WvnShortcut_e::SwitchTheme;
    QTest::newRow("f11") << int(Qt::Key_F11) << 0 << false << WvnShortcut_e::ShiftImmersion;
    QTest::newRow("slash") << int(Qt::Key_Slash) << 0 << false << WvnShortcut_e::OpenSearch;
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << false << WvnShortcut_e::ToggleDrawer;
    QTest::newRow("space") << int(Qt::Key_Space) << 0 << false << WvnShortcut_e::PlayOrPause;
    QTest::newRow("ctrl+space") << int(Qt::Key_Space) << ctrl << false << WvnShortcut_e::PlayOrPause;
    // A held key keeps sending presses marked as repeats. Acting on them would flip playback or
    // the theme back and forth until release.
    QTest::newRow("held space repeats nothing") << int(Qt::Key_Space) << 0 << true << WvnShortcut_e::None;
    QTest::newRow("held f12 repeats nothing") << int(Qt::Key_F12) << 0 << true << WvnShortcut_e::None;
    QTest::newRow("ctrl alone") << int(Qt::Key_Control) << ctrl << false << WvnShortcut_e::None;
    QTest::newRow("a letter") << int(Qt::Key_A) << 0 << false << WvnShortcut_e::None;
}

void TabsPageTest::shortcutTable()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, autoRepeat);
    // The modifiers travel through the table as a plain int and are turned back into flags here.
    QTEST(TabsPage::shortcutFor(key, Qt::KeyboardModifiers(modifiers), autoRepeat), "action");
}

void TabsPageTest::escapeTogglesTheDrawerOncePerPress()
{
    TabsPage page(AppStores{});
    QVERIFY(page.keyPressed(Qt::Key_Escape, 0, false));
    // False means that the press was not taken. Repeats of a held key leave the drawer as the
    // first press set it, and only a fresh press closes it again.
    QVERIFY(!page.keyPressed(Qt::Key_Escape, 0, true));
    QVERIFY(!page.keyPressed(Qt::Key_Escape, 0, true));
    QVERIFY(page.drawerOpen());
    QVERIFY(page.keyPressed(Qt::Key_Escape, 0, false));
    QVERIFY(!page.drawerOpen());
}

void TabsPageTest::aPageOpenedClosesTheDrawer()
{
    MyRoute_c nav;
    nav.setRoutes({MyRoutePage_c{QStringLiteral("/home"), QUrl(), {}}, MyRoutePage_c{QStringLiteral("/setting"), QUrl(), {}}});
    nav.open(QStringLiteral("/home"));
    AppStores stores;
    // The page learns of opened routes through this navigator, which is declared before the page
    // and so outlives it.
    stores.navigator = &nav;
    TabsPage page(stores);
    page.setDrawerOpen(true);
    nav.open(QStringLiteral("/setting")); // the drawer's settings button
    QVERIFY(!page.drawerOpen());
    nav.back();
    // Going back does not bring the drawer out again; it stays closed until asked for.
    QVERIFY(!page.drawerOpen());
}

void TabsPageTest::rowCoverSide_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("unit");
    QTest::addColumn<double>("side");
    // The expected sides work out as the height less 500 units, at most 400 units, less 30 and
    // never below 0. Here 1200 - 500 = 700 is cut to 400, which gives 370.
    QTest::newRow("tall: capped at 400 units") << 1200.0 << 1.0 << 370.0;
    QTest::newRow("low: height less 500 units") << 800.0 << 1.0 << 270.0;
    // At half scale, 540 - 250 = 290 is cut to 200 and then loses 30, which gives 170. The 30 is
    // therefore not scaled, or the result would be 185.
    QTest::newRow("scaled units") << 540.0 << 0.5 << 170.0;
    // 520 - 500 leaves 20, and taking off 30 would give -10, so the side is held at 0.
    QTest::newRow("very low: no cover, never negative") << 520.0 << 1.0 << 0.0;
    QTest::newRow("below the header: never negative") << 100.0 << 1.0 << 0.0;
}

void TabsPageTest::rowCoverSide()
{
    QFETCH(double, height);
    QFETCH(double, unit);
    QTEST(TabsPage::rowCoverSide(height, unit), "side");
}

void TabsPageTest::homePictureIsDrawnOnce()
{
    TabsPage page(AppStores{});
    const QString first = page.homeIcon();
    // The pick cannot be foreseen, so the test asks only that it be one of the three names.
    QVERIFY((QStringList{"home_1", "home_2", "home_3"}).contains(first));
    // If each read drew anew, twenty equal answers from three pictures would be very unlikely.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(page.homeIcon(), first);
}

WVN_TEST_MAIN(TabsPageTest)
#include "tabs_page_test.moc"
