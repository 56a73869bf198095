// test-label: shell
// The about page's entries and their taps (links asked before opening, the licence and
// hidden settings routes, the update check and version log over a scripted service) and
// the licence page reading its text in a worker.
#include "app/settings/about_page.h"
#include "app/shell/image_views.h"
#include "manager/view_str.h"
#include "quillon/componets/global/kit.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/assets.h"
#include "quillon/componets/global/scale.h"
#include "quillon/store/store.h"
#include "quillon/store/theme_store_base.h"
#include "quillon/util/logger.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QThreadPool>

namespace {

// A navigator that knows the pages the about page opens.
struct AboutNav {
    // Handed to the page by address, then read back through currentRoute() to see where a tap led.
    MyRoute_c nav;
    AboutNav()
    {
        QList<MyRoutePage_c> routes;
        for (const QString &name : {MyRoute_c::unknownRoute, QStringLiteral("/setting/about"),
                                    QString::fromLatin1(WvnAboutPage::licenseRoute),
                                    QString::fromLatin1(WvnAboutPage::hiddenSettingsRoute)}) {
            MyRoutePage_c r;
            r.name = name;
            routes << r;
        }
        nav.setRoutes(routes);
        // The navigator starts on the about page itself, so a back() after a tap returns here and
        // the next check starts from a known route.
        nav.open(QStringLiteral("/setting/about"));
    }
};

// Finds a row by its exact title, which keeps the tap tests independent of the row order; -1 means
// no row has that title. The const_cast is there because the page comes in by const reference
// while controller() is called on a non-const page.
int aboutRow(const WvnAboutPage &page, const QString &title)
{
    const QList<MySettingListItemData_c> &rows = const_cast<WvnAboutPage &>(page).controller()->list();
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).title == title)
            return i;
    return -1;
}

// Globals, because a Qt message handler is a plain function pointer and cannot carry captured
// state.
QStringList g_aboutWarnings;
QtMessageHandler g_aboutPrevious = nullptr;
// Keeps the text of warnings, criticals and fatals, and passes messages of every type on to the
// handler that was there before, so the test log still shows them.
void aboutRecordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        g_aboutWarnings << text;
    if (g_aboutPrevious)
        g_aboutPrevious(type, context, text);
}

// a window as Main.qml makes it: the kit's sheet layer
const char *kAboutSheetWindow = R"(import QtQuick
import QtQuick.Controls
import Quillon
ApplicationWindow {
    width: 700; height: 1200; visible: true
    MySheetLayer {}
})";

} // namespace

// The update service, the licence loader and the link opener are static hooks, and the popup and
// sheet managers are singletons. Each test therefore starts from the state init() sets and leaves
// through cleanup(), which empties the hooks again.
class AboutPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void productBlockAndEntries();
    void linksAskBeforeOpening();
    void routesOfLicenceAndLogo();
    void updateCheck();
    void updateRowsWithoutService();
    void versionLog_data();
    void versionLog();
    void contactSheet();
    void sheetsShowWithoutWarnings();
    void licenceReadsItsAsset();
    void licenceUnreadable();
};

// The Controls style has to be chosen before any QML importing QtQuick.Controls is loaded, which
// sheetsShowWithoutWarnings() does.
void AboutPageTest::initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

// The expected titles and toasts are Chinese literals, so the locale is pinned rather than taken
// from the machine. Marking the overlay ready lets the sheet tests run without a QML window.
void AboutPageTest::init()
{
    WvnTranslations::get().setTables(MyViewStr_c::keys());
    WvnTranslations::get().setLocale(QLocale(QStringLiteral("zh_CN")));
    MyPopup::get().resetForTests();
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(true);
}

// Test hooks capture locals such as `opened` and `checks` by reference, so they must be gone
// before another test could call them.
void AboutPageTest::cleanup()
{
    WvnAboutPage::setUpdates({});
    WvnOpenSourceLicensePage::setLoader({});
    MyLinkOpener_c::setOpener({});
}

void AboutPageTest::productBlockAndEntries()
{
    QCOMPARE(WvnAboutPage::productName(), QStringLiteral("塔文"));
    QCOMPARE(WvnAboutPage::versionLine(), QStringLiteral("V 0.17.0 - Public"));
    QCOMPARE(WvnAboutPage::branchLine(), QStringLiteral("分支: Main/塔文"));

    // No navigator is needed to build the list; a test that follows a route passes one.
    WvnAboutPage page(nullptr);
    QStringList titles, icons;
    for (const MySettingListItemData_c &r : page.controller()->list()) {
        titles << r.title;
        icons << r.leaderSvgName;
        QCOMPARE(r.trailing, MySettingTrailing_e::Arrow);
        QVERIFY2(MyAssets::exists("assets/svg/" + r.leaderSvgName + ".svg"), qPrintable(r.leaderSvgName));
    }
    // The order counts as well as the texts: the update tests address the check as row 0 and the
    // version log as row 1 without looking them up.
    QCOMPARE(titles, (QStringList{"检查更新", "更新日志", "官网", "联系开发者", "塔文开源计划", "开源许可", "使用帮助",
                          "用户协议", "隐私政策"}));
    QCOMPARE(icons, (QStringList{"download", "page", "desktop_l", "user_l", "github", "plane_l", "help",
                         "user_book_open", "user_book_close"}));
    // every link is a web address the opener accepts
    for (const WvnAboutPage::Entry &e : WvnAboutPage::entries())
        if (e.action == WvnAboutPage::Action::Link)
            QVERIFY2(MyLinkOpener_c::isWebAddress(QUrl(e.target)), qPrintable(e.target));
}

void AboutPageTest::linksAskBeforeOpening()
{
    QList<QUrl> opened;
    // Stands in for the browser: records the address and reports success, so the test opens
    // nothing on the machine.
    MyLinkOpener_c::setOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    WvnAboutPage page(nullptr);
    const QString site = WvnAboutInfo::webSite();

    // cancelled: nothing opens
    page.controller()->tap(aboutRow(page, QStringLiteral("官网")));
    QVERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("即将跳转浏览器访问"));
    QCOMPARE(MySheets::get().top()->contentStr(), QStringLiteral("•『官网』\n• ") + site);
    MySheets::get().top()->cancel();
    QVERIFY(!MySheets::get().top());
    // The check after the confirmed tap compares the whole list with one address, so it too would
    // fail if the cancelled tap had opened something.
    QVERIFY(opened.isEmpty());

    // confirmed: the address opens and the dialog closes
    page.controller()->tap(aboutRow(page, QStringLiteral("塔文开源计划")));
    QVERIFY(MySheets::get().top());
    MySheets::get().top()->confirm();
    QVERIFY(!MySheets::get().top());
    QCOMPARE(opened, (QList<QUrl>{QUrl(WvnAboutInfo::sourceRepository())}));
}

void AboutPageTest::routesOfLicenceAndLogo()
{
    AboutNav n;
    WvnAboutPage page(&n.nav);
    page.controller()->tap(aboutRow(page, QStringLiteral("开源许可")));
    QCOMPARE(n.nav.currentRoute(), QString::fromLatin1(WvnAboutPage::licenseRoute));
    n.nav.back();
    // None of the row titles leads to the hidden settings, so the page's method is called directly
    // instead of tapping a row.
    page.openHiddenSettings();
    QCOMPARE(n.nav.currentRoute(), QString::fromLatin1(WvnAboutPage::hiddenSettingsRoute));
}

void AboutPageTest::updateCheck()
{
    ScriptedPopup popup;
    bool newer = false;
    int checks = 0;
    // The pair is the update check and the version log; the log stays empty here. Both locals are
    // captured by reference, so flipping `newer` later changes the next answer without installing
    // the hook again. A coroutine lambda reads its captures from the closure object, which
    // therefore has to outlive the task.
    WvnAboutPage::setUpdates({[&]() -> QCoro::Task<bool> {
                                  ++checks;
                                  co_return newer;
                              },
        {}});
    WvnAboutPage page(nullptr);
    QVERIFY(page.controller()->list().at(0).isEnable);

    // the newest version running: the toast after the loading box
    wait(page.checkUpdate());
    // shown() lists loading boxes and toasts together, so this pins their order too.
    QCOMPARE(popup.shown(), (QStringList{"loading:正在检查更新...", "toast:当前版本已经是最新的辣"}));
    // a newer one (the service offers it, ignored or not): no toast
    newer = true;
    wait(page.checkUpdate());
    // Still the single toast of the first check; the second check added none.
    QCOMPARE(popup.toasts().size(), 1);
    QCOMPARE(checks, 2);
}

// With no service installed both rows are disabled. The two methods are then called directly,
// which bypasses the disabled rows, and must return without a loading box, toast or sheet.
void AboutPageTest::updateRowsWithoutService()
{
    ScriptedPopup popup;
    WvnAboutPage page(nullptr);
    QVERIFY(!page.controller()->list().at(0).isEnable);
    QVERIFY(!page.controller()->list().at(1).isEnable);
    // a tap that still arrives claims nothing
    wait(page.checkUpdate());
    wait(page.showVersionLog());
    QVERIFY(popup.shown().isEmpty());
    QVERIFY(!MySheets::get().top());
}

void AboutPageTest::versionLog_data()
{
    QTest::addColumn<QString>("log");
    QTest::newRow("records") << QStringLiteral("## V 0.17.0\n- 新的关于页");
    // A null string covers both cases, since the log hook returns a plain QString with no separate
    // way to report failure.
    QTest::newRow("empty or failed") << QString();
}

void AboutPageTest::versionLog()
{
    QFETCH(QString, log);
    ScriptedPopup popup;
    WvnAboutPage::setUpdates({{}, [log]() -> QCoro::Task<QString> { co_return log; }});
    WvnAboutPage page(nullptr);
    QVERIFY(page.controller()->list().at(1).isEnable);
    page.controller()->tap(1);
    // The tap starts a coroutine and does not wait for it, so the sheet is polled for.
    QTRY_VERIFY(MySheets::get().top());
    MySheet *sheet = MySheets::get().top();
    QCOMPARE(popup.shown(), QStringList{"loading:正在加载..."});
    QCOMPARE(sheet->title(), QStringLiteral("更新日志"));
    QCOMPARE(sheet->contentProperties().value("markdown").toString(), log);
    // The placeholder text is passed along in both data rows, even when there is a log to show.
    QCOMPARE(sheet->contentProperties().value("emptyText").toString(), QStringLiteral("『空空如也』"));
    QVERIFY(sheet->content().toString().endsWith(QLatin1String("AboutVersionLogSheet.qml")));
    sheet->dismiss();
}

void AboutPageTest::contactSheet()
{
    WvnAboutPage page(nullptr);
    page.controller()->tap(aboutRow(page, QStringLiteral("联系开发者")));
    // Unlike the version log, nothing is fetched first, so the sheet is expected as soon as the
    // tap returns.
    QVERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("开发者"));
    QCOMPARE(MySheets::get().top()->contentProperties().value("name").toString(), WvnAboutInfo::makerName());
    MySheets::get().top()->dismiss();
}

void AboutPageTest::sheetsShowWithoutWarnings()
{
    // Undoes what init() set, so that the later wait for overlayReady() succeeds only once the
    // window's own sheet layer has reported in.
    MySheets::get().setOverlayReady(false);
    MyThemeStoreBase theme(false);
    // The store is given a pointer to a local, so it is reset before this function returns.
    MyGlobalStoreBase::setTheme_s(&theme);
    MyScale::get().setWindowSize(700, 1200);
    g_aboutWarnings.clear();
    g_aboutPrevious = qInstallMessageHandler(aboutRecordWarnings);
    {
        // The block makes the window and then the engine go away while the recording handler is
        // still installed, so warnings logged during teardown count as well.
        QQmlEngine engine;
        WvnImages::install(&engine); // as the application's engine has it
        QQmlComponent component(&engine);
        component.setData(kAboutSheetWindow, QUrl());
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        QTRY_VERIFY(MySheets::get().overlayReady());
        // One log with text and one empty, so the sheet is shown in both of its states.
        for (const QString &log : {QStringLiteral("## V 0.17.0\n- 新的关于页"), QString()}) {
            WvnAboutPage::setUpdates({{}, [log]() -> QCoro::Task<QString> { co_return log; }});
            WvnAboutPage page(nullptr);
            page.controller()->tap(1);
            QTRY_VERIFY(MySheets::get().top());
            // The absence of a warning gives no signal to wait for, so the sheet simply gets 200
            // ms on screen in which to log one.
            QTest::qWait(200);
            MySheets::get().back();
            QTRY_VERIFY(!MySheets::get().top());
        }
        WvnAboutPage page(nullptr);
        page.controller()->tap(aboutRow(page, QStringLiteral("联系开发者")));
        QTRY_VERIFY(MySheets::get().top());
        QTest::qWait(200);
        MySheets::get().back();
        QTRY_VERIFY(!MySheets::get().top());
    }
    qInstallMessageHandler(g_aboutPrevious);
    MyGlobalStoreBase::resetForTests();
    QCOMPARE(g_aboutWarnings, QStringList());
}

void AboutPageTest::licenceReadsItsAsset()
{
    WvnOpenSourceLicensePage page;
    QCOMPARE(page.text(), QStringLiteral("『空空如也』"));
    // Connected before start(), so the change cannot be missed however fast the worker is.
    QSignalSpy changed(&page, &WvnOpenSourceLicensePage::textChanged);
    page.start();
    QTRY_COMPARE(changed.size(), 1);
    // A sample of names that must occur in the loaded text; no loader is installed, so the page
    // reads through its default one.
    for (const char *name : {"Qt 6", "libmpv", "FFmpeg", "SQLite", "QCoro", "nlohmann/json", "TagLib", "ICU", "OpenSSL",
                             "libqrencode", "WenQuanYi"})
        QVERIFY2(page.text().contains(QLatin1String(name)), name);
}

void AboutPageTest::licenceUnreadable()
{
    LogCapture log;
    // A loader reports failure by returning nullopt and putting the reason in *error; that reason
    // is expected in the log exactly once, at SEVERE, while the page keeps its placeholder text.
    WvnOpenSourceLicensePage::setLoader([](const QString &, QString *error) -> std::optional<QByteArray> {
        *error = QStringLiteral("no such asset");
        return std::nullopt;
    });
    WvnOpenSourceLicensePage page;
    page.start();
    QTRY_VERIFY(log.containsText(QStringLiteral("no such asset")));
    QCOMPARE(log.count(MyLogLevel::SEVERE), 1);
    QCOMPARE(page.text(), QStringLiteral("『空空如也』"));

    // a page closed before its worker answers takes nothing
    WvnOpenSourceLicensePage::setLoader({});
    // On the heap so it can be deleted while its read may still be running.
    auto *gone = new WvnOpenSourceLicensePage;
    gone->start();
    delete gone;
    // First the worker finishes, then the event loop delivers anything it queued for the deleted
    // page. Without both steps the test could end before a late answer arrived.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

WVN_TEST_MAIN(AboutPageTest)
#include "about_page_test.moc"
