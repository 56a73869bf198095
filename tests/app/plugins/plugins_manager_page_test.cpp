// test-label: plugins
// The plug-in manager page's state over the real plug-in store, a real database and the
// fake service: the rows and their buttons, install (notice, completion sheet), update
// (no hook), remove (cancelled, then confirmed), a refused install, a second press while
// a step runs, the home grid following at once, and the description made safe.
#include "app/plugins/plugins_manager_page.h"
#include "app/shell/home_pages.h"
#include "app/shell/route_table.h"
#include "database/manager/database.h"
#include "database/sql/plugin.h"
#include "fakes/fake_service.h"
#include "manager/net_manager.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/url.h"
#include "store/plugins/plugins_store.h"
#include "support/memory_settings_rows.h"
#include "support/page_state.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/sheet_answers.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTest>

namespace {

// The manager page's state as its route makes it over `store`, owned by `owner`.
WvnPluginsManagerPage &madeManager(PluginsStore &store, QObject *owner)
{
    AppStores stores;
    stores.plugins = &store;
    return *madeState<WvnPluginsManagerPage>(pluginsRoutes(), QStringLiteral("/plugins/manager"), stores, owner);
}

Json managerDescriptor(qint64 tag, qint64 version, const char *name, qint64 minApp = -1)
{
    return Json{{"tag", tag}, {"name", name}, {"info", "• i"}, {"depict", "* d"}, {"version", version},
        {"minLimitAppVersion", minApp}};
}

QVariantMap managerRow(const WvnPluginsManagerPage &page, qint64 tag)
{
    for (const QVariant &r : page.rows())
        if (r.toMap().value("tag").toLongLong() == tag)
            return r.toMap();
    return {};
}

int managerIndex(const WvnPluginsManagerPage &page, qint64 tag)
{
    for (int i = 0; i < page.items().size(); ++i)
        if (page.items().at(i).tag == tag)
            return i;
    return -1;
}

QStringList homeTexts(const HomePage &home)
{
    QStringList out;
    for (const HomeSrcEntry &e : home.entries())
        out << e.text;
    return out;
}

} // namespace

class PluginsManagerPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(wait(WvnDataBase::initDataBase())); }
    void init();
    void cleanup();
    void installUpdateRemoveThroughTheRows();
    void refusedInstallAndBusyButton();
    void unreachableCatalogueListsTheBuiltInQuietly();
    void descriptionIsMadeSafe();
    void headingLinesUpWithTheItems();

private:
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<MemorySettingsRows> m_rows;
};

void PluginsManagerPageTest::init()
{
    m_http = std::make_unique<FakeService>();
    MyUrl_e::myUrl_prefix = m_http->prefix();
    WvnNetManager_c::resetForTests();
    m_rows = std::make_unique<MemorySettingsRows>();
}

void PluginsManagerPageTest::cleanup()
{
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    settleDatabase();
    QVERIFY(wait(WvnDataBase::plugins().clear()));
    m_rows.reset();
    m_http.reset();
}

void PluginsManagerPageTest::installUpdateRemoveThroughTheRows()
{
    ScriptedPopup popup;
    SheetAnswers sheets;
    // the service offers two; the other seven are the built-in descriptors
    m_http->on("/api/plugins/get/pluginList",
        FakeReply::envelope(2000, Json::array({managerDescriptor(9, 1, "拟物时钟"), managerDescriptor(1, 2, "Bilibili")})));
    PluginsStore store;
    wait(store.initDo());
    // the program's own routes, so a built page's tile may show
    MyRoute_c nav;
    nav.setRoutes(WvnRoute_c::routeList());
    HomePage home(&nav, nullptr);
    home.setSwitches({});
    QTRY_VERIFY(!homeTexts(home).contains(QStringLiteral("拟物时钟")));

    QObject owner;
    WvnPluginsManagerPage &page = madeManager(store, &owner);
    QVERIFY(page.loading());
    wait(page.load());
    QVERIFY(!page.loading());
    QCOMPARE(page.items().size(), 9);
    QCOMPARE(managerRow(page, 1).value("button").toString(), QStringLiteral(" 安装 "));
    QVERIFY(managerRow(page, 1).value("highlight").toBool());
    QCOMPARE(managerRow(page, 10).value("version").toString(), QStringLiteral("0.0.1"));

    // install: the notice, then the completion sheet over its description
    wait(page.tapDo(page.items().at(managerIndex(page, 1))));
    QCOMPARE(sheets.titles, (QStringList{QStringLiteral("Bilibili"), QStringLiteral("『Bilibili』安装完成")}));
    QVERIFY(store.enableBili());
    QCOMPARE(managerRow(page, 1).value("button").toString(), QStringLiteral(" 移除 "));
    QVERIFY(!managerRow(page, 1).value("busy").toBool());

    // the home grid shows a new feature's tile as soon as its install ends
    wait(page.tapDo(page.items().at(managerIndex(page, 9))));
    QTRY_VERIFY(homeTexts(home).contains(QStringLiteral("拟物时钟")));

    // the service now offers a newer version: update, without the hook and without a sheet
    m_http->on("/api/plugins/get/pluginList",
        FakeReply::envelope(2000, Json::array({managerDescriptor(1, 3, "Bilibili")})));
    wait(page.load());
    QCOMPARE(managerRow(page, 1).value("button").toString(), QStringLiteral(" 更新 "));
    sheets.titles.clear();
    wait(page.tapDo(page.items().at(managerIndex(page, 1))));
    QVERIFY(sheets.titles.isEmpty());
    QCOMPARE(store.installed(1)->version, 3);
    QCOMPARE(managerRow(page, 1).value("button").toString(), QStringLiteral(" 移除 "));

    // remove, cancelled: still installed; then confirmed: gone, its row and tile too
    wait(page.tapDo(page.items().at(managerIndex(page, 1))));
    QCOMPARE(sheets.titles, QStringList{QStringLiteral("确定移除插件?")});
    QCOMPARE(sheets.contents.last(), QStringLiteral("『Bilibili』"));
    QVERIFY(store.hasInstall(1));
    sheets.answers.insert(QStringLiteral("确定移除插件?"), QStringLiteral("confirm"));
    wait(page.tapDo(page.items().at(managerIndex(page, 9))));
    QVERIFY(!store.hasInstall(9) && !store.enableTavrinClock());
    QVERIFY(!MySheets::get().top()); // the question closed by itself
    QCOMPARE(managerRow(page, 9).value("button").toString(), QStringLiteral(" 安装 "));
    QTRY_VERIFY(!homeTexts(home).contains(QStringLiteral("拟物时钟")));
    settleDatabase();
    const auto rows = wait(WvnDataBase::plugins().gets({1, 9}));
    QVERIFY(rows && rows->at(0) && !rows->at(1));
    QVERIFY(JsonHelper::parse(*rows->at(0)->info.data)["version"] == Json(3));
}

void PluginsManagerPageTest::refusedInstallAndBusyButton()
{
    SheetAnswers sheets;
    // a full answer is merged by supported tag too: tag 4 is not listed, a too-new one is refused
    Json offer = Json::array();
    for (qint64 tag : {1, 7, 10, 2, 3, 8, 6, 5})
        offer.push_back(managerDescriptor(tag, 1, "p"));
    offer.push_back(managerDescriptor(9, 1, "拟物时钟", 1701));
    offer.push_back(managerDescriptor(4, 1, "屏幕遮罩"));
    m_http->on("/api/plugins/get/pluginList", FakeReply::envelope(2000, offer));
    PluginsStore store;
    QObject owner;
    WvnPluginsManagerPage &page = madeManager(store, &owner);
    wait(page.load());
    QCOMPARE(page.items().size(), 9);
    QCOMPARE(managerIndex(page, 4), -1);

    wait(page.tapDo(page.items().at(managerIndex(page, 9))));
    QCOMPARE(sheets.titles, QStringList{QStringLiteral("该插件和当前app版本不兼容")}); // and no completion sheet
    QCOMPARE(sheets.contents.first(), QStringLiteral("* 当前App版本：1700\n* 可用该插件的App版本：1701 - 不限\n"));
    QCOMPARE(managerRow(page, 9).value("button").toString(), QStringLiteral(" 安装 "));

    // while the notice is open the row is busy and a second press starts nothing
    sheets.titles.clear();
    sheets.hold = QStringLiteral("Bilibili");
    page.tapButton(managerIndex(page, 1));
    QTRY_VERIFY(sheets.held);
    QVERIFY(managerRow(page, 1).value("busy").toBool());
    page.tapButton(managerIndex(page, 1));
    QCoreApplication::processEvents();
    QCOMPARE(sheets.titles, QStringList{QStringLiteral("Bilibili")});
    std::exchange(sheets.held, nullptr)->cancel();
    QTRY_VERIFY(!managerRow(page, 1).value("busy").toBool());
    QVERIFY(store.enableBili());
    QCOMPARE(sheets.titles.size(), 2); // the notice, then the completion sheet
}

// Opening the page asks the catalogue on its own: when no answer comes the nine
// built-in plug-ins are listed and nothing is said.
void PluginsManagerPageTest::unreachableCatalogueListsTheBuiltInQuietly()
{
    ScriptedPopup popup;
    m_http->on("/api/plugins/get/pluginList", FakeReply::close());
    PluginsStore store;
    QObject owner;
    WvnPluginsManagerPage &page = madeManager(store, &owner);
    wait(page.load());
    QCOMPARE(page.items().size(), 9);
    QCOMPARE(managerRow(page, 1).value("button").toString(), QStringLiteral(" 安装 "));
    QCOMPARE(popup.toasts(), QStringList());
}

void PluginsManagerPageTest::descriptionIsMadeSafe()
{
    const QString html = WvnPluginsManagerPage::depictHtml(QStringLiteral(
        "## 安装后\n* [官网](https://example.com/a) and [本地](file:///etc/passwd) and [脚本](javascript:alert(1))\n"
        "* ![图](https://example.com/track.png)\n<img src=\"https://example.com/x.png\"><script>x()</script>"));
    QVERIFY(html.contains(QStringLiteral("href=\"https://example.com/a\"")));
    QVERIFY(!html.contains(QStringLiteral("file:")));
    QVERIFY(!html.contains(QStringLiteral("javascript:")));
    QVERIFY(!html.contains(QStringLiteral("<img")));
    QVERIFY(!html.contains(QStringLiteral("track.png")));
    QVERIFY(!html.contains(QStringLiteral("<script")));
    QVERIFY(html.contains(QStringLiteral("官网")) && html.contains(QStringLiteral("本地")));
}

// Laid out as the sheet lays it out: the heading starts where the items' text does, not
// out at the sheet's edge beside them.
void PluginsManagerPageTest::headingLinesUpWithTheItems()
{
    QTextDocument doc;
    doc.setTextWidth(800);
    doc.setHtml(WvnPluginsManagerPage::depictHtml(QStringLiteral("• 扩展支持导入\n## 安装后：\n* 主页顶部搜索\n* 功能主页\n")));
    doc.documentLayout(); // lays it out
    QList<double> headings, items;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QVERIFY(b.layout() && b.layout()->lineCount() > 0);
        const double x = doc.documentLayout()->blockBoundingRect(b).x() + b.layout()->lineAt(0).x();
        (b.textList() ? items : headings) << x;
    }
    QVERIFY(!headings.isEmpty() && items.size() == 2);
    for (const double h : headings)
        QVERIFY2(h >= items.first() - 1, qPrintable(QStringLiteral("%1 < %2").arg(h).arg(items.first())));
}

WVN_TEST_MAIN(PluginsManagerPageTest)
#include "plugins_manager_page_test.moc"
