// test-label: shell
// test-timeout: 900
// Every registered route's page opens in the real window without a QML warning.
// Each view that adds routes keeps this test passing.
#include "app/server/server_manage.h"
#include "app/shell/route_table.h"
#include "app/shell/tabs_page.h"
#include "app/user/user_info_page.h"
#include "quillon/manager/popup.h"
#include "quillon/store/theme_store_base.h"
#include "support/test_support.h"

#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

namespace {

QStringList g_warnings;
// a page's compile and slide, on a loaded machine under the sanitizers
constexpr int kPageMs = 30000;
QtMessageHandler g_previous = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Qt's own animation timer says this when a slow machine lets a window's animation
    // driver stop before the timer asks it to; no page wrote it
    const bool qtTimer = text == QLatin1String("QUnifiedTimer::stopAnimationDriver: driver is not running");
    // QtInfoMsg is numerically above QtWarningMsg: compare types one by one
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !qtTimer)
        g_warnings << text;
    if (g_previous)
        g_previous(type, context, text);
}

} // namespace

class RoutePagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyRouteOpens();
    void errorViewLoads();

private:
    std::unique_ptr<MyThemeStoreBase> m_theme;
};

void RoutePagesTest::initTestCase()
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    g_previous = qInstallMessageHandler(recordWarnings);
    // the interface is Chinese: without a CJK font every text is empty boxes, silently
    QVERIFY(!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty());
    // the kit's components read the registered theme
    m_theme = std::make_unique<MyThemeStoreBase>(false);
    MyGlobalStoreBase::setTheme_s(m_theme.get());
    // the guarded pages open for the one they serve
    UserInfoMiddleware_c::setSignedIn([] { return true; });
    ServerManageMiddleware_c::setUserSource([] { return std::make_pair(true, ServerManageMiddleware_c::adminUid); });
}

void RoutePagesTest::cleanupTestCase()
{
    MyPopup::get().resetForTests();
    MyGlobalStoreBase::resetForTests();
    qInstallMessageHandler(g_previous);
}

void RoutePagesTest::everyRouteOpens()
{
    MyRoute_c nav;
    nav.setRoutes(WvnRoute_c::routeList());
    AppStores stores;
    stores.navigator = &nav;
    TabsPage tabsState(stores); // outlives the engine that shows it
    QQmlApplicationEngine engine;
    tabsState.provideTo(&engine);
    engine.setInitialProperties({{QStringLiteral("router"), QVariant::fromValue<QObject *>(&nav)}});
    engine.load(WvnRoute_c::shellPage(QStringLiteral("Main.qml")));
    QCOMPARE(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QVERIFY(window);
    window->show();
    QQuickItem *stack = window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
    QVERIFY(stack);

    // the music page, opened while the run's tab is the home tab, makes the music tab
    // alone: not the home tab too, to fade it out over the first frames
    tabsState.toTabsPage(0);
    nav.open(QStringLiteral("/home/music"));
    QTRY_COMPARE_WITH_TIMEOUT(stack->property("depth").toInt(), 1, kPageMs);
    auto *tabs = stack->property("currentItem").value<QQuickItem *>();
    QVERIFY(tabs);
    QObject *homeTab = tabs->findChild<QObject *>(QStringLiteral("tabsTitle"));
    QVERIFY(homeTab);
    QCOMPARE(homeTab->property("item").value<QObject *>(), nullptr);
    QCOMPARE(tabsState.currentIndex(), 1);
    for (const QString &name : nav.routeNames()) {
        if (name == nav.currentRoute())
            continue;
        nav.open(name);
        QTRY_COMPARE_WITH_TIMEOUT(stack->property("depth").toInt(), 2, kPageMs);
        QTRY_VERIFY_WITH_TIMEOUT(!stack->property("busy").toBool(), kPageMs);
        auto *page = stack->property("currentItem").value<QQuickItem *>();
        QVERIFY2(page, qPrintable(name));
        QCOMPARE(page->property("routeName").toString(), name);
        // a page's header leads back and to the now-playing page through whatever stands in
        // for the navigator there (a folder browser goes one folder up first)
        if (auto *header = page->findChild<QQuickItem *>(QStringLiteral("pageHeader"))) {
            QObject *router = header->property("router").value<QObject *>();
            QVERIFY2(router, qPrintable(name));
            for (const char *call : {"open", "back"}) {
                bool has = false;
                for (int i = 0; i < router->metaObject()->methodCount() && !has; ++i)
                    has = router->metaObject()->method(i).name() == call;
                QVERIFY2(has, qPrintable(name + QStringLiteral(": no ") + QLatin1String(call)));
            }
        }
        QVERIFY(!window->grabWindow().isNull());
        nav.back();
        QTRY_COMPARE_WITH_TIMEOUT(stack->property("depth").toInt(), 1, kPageMs);
        QTRY_VERIFY_WITH_TIMEOUT(!stack->property("busy").toBool(), kPageMs);
    }
    // an unknown name shows the unknown page's text
    nav.open(QStringLiteral("/no/such/page"));
    QTRY_VERIFY_WITH_TIMEOUT(!stack->property("busy").toBool(), kPageMs);
    auto *unknown = stack->property("currentItem").value<QQuickItem *>();
    QVERIFY(unknown);
    auto *text = unknown->findChild<QQuickItem *>(QStringLiteral("unknownText"));
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), QStringLiteral("页面走丢了......"));
    // no dead end: the scaffold's back button leads back
    auto *backButton = unknown->findChild<QQuickItem *>(QStringLiteral("backButton"));
    QVERIFY(backButton && backButton->isVisible());
    QVERIFY(QMetaObject::invokeMethod(backButton, "tap"));
    QTRY_COMPARE(nav.currentRoute(), QStringLiteral("/home/music"));
    g_warnings.removeIf([](const QString &w) { return w.contains(QStringLiteral("Unknow Route")); });
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
}

void RoutePagesTest::errorViewLoads()
{
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("error"), QStringLiteral("boom")},
                                 {QStringLiteral("stackTrace"), QStringLiteral("trace")}});
    engine.load(WvnRoute_c::shellPage(QStringLiteral("ErrorView.qml")));
    QCOMPARE(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    window->show();
    auto *list = window->findChild<QQuickItem *>(QStringLiteral("errorList"));
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 5);
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
}

WVN_TEST_MAIN(RoutePagesTest)
#include "route_pages_test.moc"
