// test-label: account
// The update and notice checks against the loopback service: the decision table of
// an update (newer, ignored, necessary, the lowest version failing), the version log's
// Markdown, the download list's order, the ignore rows that only grow, a notice shown
// once, and the update sheet a necessary update cannot leave.
#include "app/settings/update_views.h"
#include "database/manager/settings_rows_port.h"
#include "fakes/fake_procedure.h"
#include "quillon/componets/global/kit.h"

#include <QJSEngine>
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/logger.h"
#include "quillon/util/setting_keys/shell.h"
#include "store/shell/setting_store.h"
#include "platform/device_info.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"
#include "support/user_fixture.h"

// Drives a real SettingStore and the update views against answers set on a fake procedure service.
// A test puts Json records into the service, waits for the store's call, then reads back store
// fields, setting rows, request counts, popups or open sheets. The sheet manager is shared by the
// whole program, so init and cleanup both empty it around each test. Views that stay open are held
// as running tasks and awaited once their sheet has closed. The version these tests run as is
// 1700, which the numbers in the records are chosen around.
Q_DECLARE_METATYPE(Json)

using Rec = FakeProcedureService;

class UpdateChecksTest : public QObject {
    Q_OBJECT
private slots:
    // The database is opened once for the whole run; what differs per test is set up in init.
    void initTestCase() { QVERIFY(UserFixture::openDatabase()); }
    void init();
    void cleanup();
    void decisions_data();
    void decisions();
    void versionLogMarkdown();
    void recordsOfBadShape();
    void downloadListOrder();
    void ignoreRowsOnlyGrow();
    void noticeShownOnce();
    void startupChecks();
    void necessarySheetCannotBeLeft();
    void markdownReachesNothing();

private:
    // Declared first because proc is built on its http and account objects. Members die in reverse
    // order, so store and proc also go before it if cleanup has not released them.
    UserFixture fx;
    std::unique_ptr<Rec> proc;
    std::unique_ptr<SettingStore> store;
};

void UpdateChecksTest::init()
{
    // The fixture has to come first: proc takes references to the http service and account it
    // prepares.
    fx.setUp();
    ISettingsRowsPort::install(&DbSettingsRowsPort::instance());
    proc = std::make_unique<Rec>(*fx.http, *fx.account);
    store = std::make_unique<SettingStore>();
    MySheets::get().resetForTests();
    // No window is built here, so the overlay is reported ready by hand for the sheets the views
    // open.
    MySheets::get().setOverlayReady(true);
}

void UpdateChecksTest::cleanup()
{
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(false);
    // Taken down in the reverse order of init, so that proc is gone before the http and account
    // objects it refers to.
    store.reset();
    proc.reset();
    fx.tearDown();
}

void UpdateChecksTest::decisions_data()
{
    QTest::addColumn<Json>("last");
    QTest::addColumn<Json>("lowest");
    QTest::addColumn<int>("ignored");
    QTest::addColumn<bool>("enableIgnore");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("necessary");
    // A default Json stands for a call that fails, for either version question.
    const Json fail;
    // 1800 is above our 1700 and above the ignored 1700, so it is offered; the lowest version,
    // 1600, is below us, so the update stays optional.
    QTest::newRow("newer, optional") << Rec::version(1800, "0.18.0") << Rec::version(1600, "0.16.0", 200, 100) << 1700 << true << true << false;
    // Necessary takes two things: a lowest version above ours (1750 > 1700) and 100 as the
    // record's fourth argument. The row "lowest above but not marked" differs in that argument
    // alone, 200, and is optional.
    QTest::newRow("newer, lowest above us: necessary") << Rec::version(1800, "0.18.0") << Rec::version(1750, "0.17.5", 200, 100) << 1700 << true << true << true;
    QTest::newRow("lowest equal to us: not necessary") << Rec::version(1800, "0.18.0") << Rec::version(1700, "0.17.0", 200, 100) << 1700 << true << true << false;
    QTest::newRow("lowest above but not marked") << Rec::version(1800, "0.18.0") << Rec::version(1750, "0.17.5", 200, 200) << 1700 << true << true << false;
    QTest::newRow("lowest failing: optional") << Rec::version(1800, "0.18.0") << fail << 1700 << true << true << false;
    QTest::newRow("same version: none") << Rec::version(1700, "0.17.0") << fail << 1700 << true << false << false;
    QTest::newRow("older: none") << Rec::version(1600, "0.16.0") << fail << 1700 << true << false << false;
    // The ignored number equals the offered one, 1800, and that is enough to hide it. The next row
    // has the same numbers and gets the offer because it asks with enableIgnore false.
    QTest::newRow("ignored: none") << Rec::version(1800, "0.18.0") << fail << 1800 << true << false << false;
    QTest::newRow("ignored, asked anyway") << Rec::version(1800, "0.18.0") << fail << 1800 << false << true << false;
    QTest::newRow("last failing: none") << fail << fail << 1700 << true << false << false;
}

void UpdateChecksTest::decisions()
{
    QFETCH(Json, last);
    QFETCH(Json, lowest);
    QFETCH(int, ignored);
    QFETCH(bool, enableIgnore);
    QFETCH(bool, offered);
    QFETCH(bool, necessary);
    proc->lastVersion = last;
    proc->lowestVersion = lowest;
    // Set directly on the field, so the row's number holds whatever the store started with.
    store->ignoreVersion.assign(ignored);
    const auto found = wait(store->checkUpdate(false, enableIgnore));
    QCOMPARE(found.has_value(), offered);
    // the version asked for is this platform's
    const auto asks = fx.http->requestsTo(QStringLiteral("/api/procedure/get/lastVersion"));
    QVERIFY(!asks.isEmpty());
    QCOMPARE(asks.last().query.queryItemValue(QStringLiteral("type")), DeviceInfo::systemType());
    QCOMPARE(wait(store->isNecessaryUpdate()), necessary);
    // the lowest version is asked once: a failure leaves a placeholder that stops asking
    const int asked = fx.http->count(QStringLiteral("/api/procedure/get/lowestVersion"));
    wait(store->isNecessaryUpdate());
    QCOMPARE(fx.http->count(QStringLiteral("/api/procedure/get/lowestVersion")), asked);
    QVERIFY(asked <= 1);
}

void UpdateChecksTest::versionLogMarkdown()
{
    // Given oldest first, while the text comes out newest first. The three records cover the
    // optional parts: 0.17.1 has a time and 100 as its third argument, so it gets a date line and
    // a 重要 line; 0.17.2 has time 0 and gets neither; 0.17.3 uses the defaults.
    proc->versionLog = Json::array({Rec::version(1701, "0.17.1", 100, 200, "Main", 1704418200),
                                    Rec::version(1702, "0.17.2", 200, 200, "Main", 0),
                                    Rec::version(1703, "0.17.3")});
    const auto log = wait(store->getVersionLog());
    QVERIFY(log);
    QCOMPARE(store->versionLog->size(), 3);
    const QString md = SettingStore::buildVersionLogToMDText(log);
    // Formatted in local time here too, so the expected text fits whatever time zone the test runs
    // in.
    const QString date = QDateTime::fromSecsSinceEpoch(1704418200).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    QCOMPARE(md, QStringLiteral("## 0.17.3\n- 修复了问题 0.17.3\n- - -\n"
                                "## 0.17.2\n- 修复了问题 0.17.2\n- - -\n"
                                "## 0.17.1\n` %1 `\n` 重要 `\n- 修复了问题 0.17.1\n- - -\n").arg(date));
    // the about page asks from an older version: not kept as this version's log
    proc->versionLog = Json::array();
    QVERIFY(wait(store->getVersionLog(700)));
    // The empty answer to the call with 700 succeeded, yet the three records from before are still
    // there.
    QCOMPARE(store->versionLog->size(), 3);
    // No log at all gives an empty text, not a heading without content.
    QCOMPARE(SettingStore::buildVersionLogToMDText(std::nullopt), QString());
}

void UpdateChecksTest::recordsOfBadShape()
{
    LogCapture log;
    // a download entry text that does not decode keeps the entries read so far
    Json broken = Rec::version(1800, "0.18.0");
    // The list travels as JSON inside a text field. Its second element, 7, is no object, so
    // decoding stops there with one logged error and the arm64 entry stays.
    broken["downlist"] = "[{\"name\":\"arm64\",\"depict\":\"d\",\"link\":\"https://a.example/x\"}, 7]";
    proc->lastVersion = broken;
    const auto last = wait(store->getLastVersion(false));
    QVERIFY(last);
    QCOMPARE(last->downlist.size(), 1);
    QCOMPARE(last->downlist.first().name, QStringLiteral("arm64"));
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("json 解析错误")), 1);
    // an empty text or an empty array: no entries, nothing logged
    for (const char *empty : {"", "[]"}) {
        Json r = Rec::version(1800, "0.18.0");
        r["downlist"] = empty;
        proc->lastVersion = r;
        QVERIFY(wait(store->getLastVersion(false))->downlist.isEmpty());
    }
    // The count is for the whole test: still the 1 from the broken text, so neither empty form
    // added to it.
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("json 解析错误")), 1);
    // a record whose field is of another kind fails the call and keeps the last answer
    Json wrong = Rec::version(1900, "0.19.0");
    // A text where a number belongs. Unlike a bad download list, this makes the whole answer fail,
    // and 1800 from the loop above remains.
    wrong["version"] = "1900";
    proc->lastVersion = wrong;
    QVERIFY(!wait(store->getLastVersion(false)));
    QCOMPARE(store->lastVersion->version, 1800);
}

void UpdateChecksTest::downloadListOrder()
{
    // The three share version 1800, so the order cannot come from the number. A, B, C comes out as
    // C, A, B: the input reversed, with the SPA4 record put behind the others.
    Json a = Rec::version(1800, "A"), b = Rec::version(1800, "B", 200, 200, "SPA4"), c = Rec::version(1800, "C");
    proc->downloadList = Json::array({a, b, c});
    const auto list = wait(store->getDownloadList());
    QVERIFY(list);
    QStringList order;
    for (const auto &r : *list)
        order << r.version_str;
    QCOMPARE(order, (QStringList{"C", "A", "B"}));
}

void UpdateChecksTest::ignoreRowsOnlyGrow()
{
    store->setIgnoreVersion(1800);
    // Lower than the 1800 just stored, so it must change neither the field nor the row; the notice
    // number below follows the same rule with 5 and 3.
    store->setIgnoreVersion(1750);
    store->setIgnoreNotice(5);
    store->setIgnoreNotice(3);
    QCOMPARE(int(store->ignoreVersion), 1800);
    QCOMPARE(int(store->ignoreNoticeId), 5);
    // The setters are not awaited, so the rows are polled. Rows hold text, hence "1800" and not a
    // number.
    QTRY_COMPARE(UserFixture::row(WvnSettingKey::IgnoreVersion), std::optional<QString>(QStringLiteral("1800")));
    QTRY_COMPARE(UserFixture::row(WvnSettingKey::IgnoreNoticeId), std::optional<QString>(QStringLiteral("5")));
}

void UpdateChecksTest::noticeShownOnce()
{
    ScriptedPopup popups;
    // nothing fetched: only the toast
    wait(WvnUpdateViews::showNotice(*store));
    QCOMPARE(popups.toasts(), QStringList{"暂无新通知 ~ "});
    QVERIFY(MySheets::get().sheets().isEmpty());

    proc->lastNotice = Rec::notice(9, QStringLiteral("维护通知"), QStringLiteral("今晚维护 ![](https://tracker.example/p.png)"));
    QVERIFY(wait(store->checkNotice(false)));
    QVERIFY(store->hasUnreadNotice());
    // Kept as a running task because it ends when the sheet closes; waiting for it here would
    // hang. It is awaited after back().
    auto showing = WvnUpdateViews::showNotice(*store);
    QTRY_COMPARE(MySheets::get().sheets().size(), 1);
    // shown means read, at once
    QCOMPARE(int(store->ignoreNoticeId), 9);
    QVERIFY(!store->hasUnreadNotice());
    // The notice's title is put in front of its content as a second-level heading.
    const QString md = MySheets::get().sheets().first()->contentProperties().value("markdown").toString();
    QVERIFY(md.startsWith(QStringLiteral("## 维护通知\n")));
    MySheets::get().back();
    wait(std::move(showing));
    // the same notice is not offered again; asked without the ignore it is
    QVERIFY(!wait(store->checkNotice(false)));
    QVERIFY(wait(store->checkNotice(false, false)));
}

void UpdateChecksTest::startupChecks()
{
    ScriptedPopup popups;
    proc->lastVersion = Rec::version(1800, "0.18.0");
    // 1600 is below 1700, so nothing is necessary and no sheet is forced open.
    proc->lowestVersion = Rec::version(1600, "0.16.0");
    proc->lastNotice = Rec::notice(3, QStringLiteral("新功能"), QStringLiteral("内容"));
    wait(WvnUpdateViews::startupChecks(*store, nullptr));
    // an optional, unimportant update and a new notice: two snack bars, no sheet
    QTRY_COMPARE(popups.shown().filter(QStringLiteral("snack:")),
                 (QStringList{"snack:发现新版本", "snack:发现新通知"}));
    QVERIFY(MySheets::get().sheets().isEmpty());
    // failures make no noise at start-up: no toast
    proc->lastVersion = Json();
    proc->lastNotice = Json();
    wait(WvnUpdateViews::startupChecks(*store, nullptr));
    // One popup recorder serves both runs, so this also shows that the successful run raised no
    // toast.
    QVERIFY(popups.toasts().isEmpty());
}

void UpdateChecksTest::necessarySheetCannotBeLeft()
{
    // The third argument, 100, makes content->important() true below. The necessary part comes
    // from the lowest version: 1750 is above 1700 and carries 100 as its fourth argument.
    proc->lastVersion = Rec::version(1800, "0.18.0", 100);
    proc->lowestVersion = Rec::version(1750, "0.17.5", 200, 100);
    proc->versionLog = Json::array({Rec::version(1800, "0.18.0")});
    QVERIFY(wait(store->checkUpdate()));
    MyRoute_c nav;
    QList<MyRoutePage_c> routes;
    for (const QString &name : {QStringLiteral("/home/music"), QString::fromLatin1(WvnUpdateViews::downloadRoute)}) {
        MyRoutePage_c r;
        r.name = name;
        routes << r;
    }
    nav.setRoutes(routes);
    nav.open(QStringLiteral("/home/music"));
    // Left running: this one task also has to bring the sheet back after the download page closes.
    auto showing = WvnUpdateViews::showUpdate(*store, &nav);
    QTRY_COMPARE(MySheets::get().sheets().size(), 1);
    MySheet *sheet = MySheets::get().sheets().first();
    QVERIFY(!sheet->enableDismissible());
    // The sheet's object travels as a QObject pointer in the content properties. The cast gives
    // null for another type, so it is checked before use.
    auto *content = qobject_cast<WvnUpdateSheet *>(sheet->contentProperties().value("sheet").value<QObject *>());
    QVERIFY(content);
    QVERIFY(!content->canPutOff());
    QCOMPARE(content->necessaryLine(), QStringLiteral("新版本包含重要更新，必须更新才能继续使用哦"));
    QVERIFY(content->important());
    // neither button puts it off
    content->ignore();
    content->later();
    QCOMPARE(MySheets::get().sheets().size(), 1);
    // Still our own version's number: ignore() on a necessary update has recorded nothing.
    QCOMPARE(int(store->ignoreVersion), 1700);
    // "更新": the download page alone, then the sheet again when the page closes
    content->update();
    QTRY_COMPARE(nav.currentRoute(), QString::fromLatin1(WvnUpdateViews::downloadRoute));
    QVERIFY(MySheets::get().sheets().isEmpty());
    // Leaving the download page without updating must lead back to a sheet that cannot be
    // dismissed.
    nav.back();
    QTRY_COMPARE(MySheets::get().sheets().size(), 1);
    QVERIFY(!MySheets::get().sheets().first()->enableDismissible());

    // an optional update: dismissible, and "忽略本次" keeps it from coming back
    proc->lowestVersion = Rec::version(1600, "0.16.0", 200, 100);
    // The lowest version is asked once and then kept, so without this reset the 1750 from before
    // would still make the update necessary.
    store->lowestVersion.reset();
    MySheets::get().back(); // the view's way out is gone; the test closes it
    wait(std::move(showing));
    auto again = WvnUpdateViews::showUpdate(*store, &nav);
    QTRY_COMPARE(MySheets::get().sheets().size(), 1);
    // The earlier sheet has been closed, so both pointers are fetched again from the new one.
    sheet = MySheets::get().sheets().first();
    QVERIFY(sheet->enableDismissible());
    content = qobject_cast<WvnUpdateSheet *>(sheet->contentProperties().value("sheet").value<QObject *>());
    content->ignore();
    wait(std::move(again));
    QCOMPARE(int(store->ignoreVersion), 1800);
    // The service still answers 1800, but 1800 is now the ignored version, so nothing is offered.
    QVERIFY(!wait(store->checkUpdate()));
}

void UpdateChecksTest::markdownReachesNothing()
{
    // a log or notice from the service: no picture from elsewhere, no raw HTML, links kept
    QJSEngine engine;
    const MyKit &kit = *MyKit::create(nullptr, &engine);
    // Covers both ways to bring in a picture, Markdown syntax and a raw HTML tag, beside an
    // ordinary link that has to survive the filtering.
    const QString html = kit.markdownHtml(QStringLiteral("## 0.18.0\n![x](https://tracker.example/p.png)\n"
                                                         "<img src=\"http://tracker.example/q.png\">\n"
                                                         "[说明](https://www.example.org/log)"),
                                          QColor(Qt::blue));
    QVERIFY(!html.contains(QStringLiteral("p.png")));
    QVERIFY(!html.contains(QStringLiteral("<img")));
    QVERIFY(html.contains(QStringLiteral("https://www.example.org/log")));
}

WVN_TEST_MAIN(UpdateChecksTest)
#include "update_checks_test.moc"
