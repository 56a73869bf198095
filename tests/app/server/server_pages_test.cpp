// test-label: account
// The custom server page and the administration pages against loopback services:
// deriving the headers from a base URL, the probe race (the later probe wins, none
// sends credentials or records a state), saving another server (signed out and the
// stored credentials cleared first, plain http refused off this machine, the URL
// checked again), the administrator's guard with the service's own refusal, the
// version form's posts and the download list.
#include "app/server/server_manage.h"
#include "app/settings/server_setting_page.h"
#include "fakes/fake_procedure.h"
#include "manager/net_manager.h"
#include "quillon/componets/global/kit.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/setting_keys/user.h"
#include "quillon/util/settings_rows.h"
#include "quillon/util/url.h"
#include "store/shell/global_store.h"
#include "store/shell/setting_store.h"
#include "support/popup_double.h"
#include "support/sheet_answers.h"
#include "support/test_support.h"
#include "support/wait.h"
#include "support/user_fixture.h"

// Drives the server pages through their public fields and tasks while loopback fakes stand in for
// the services, then checks three things: what the page shows, what reached the service, and what
// was stored. QtTest calls init before and cleanup after every test function and every data row,
// so each one starts with a new fixture, procedure service and settings store. Much of the state
// under test is process-wide: the sheets, the guard's navigator and user source, the link opener
// and the addresses in MyUrl_e. A test that changes these relies on cleanup, the fixture or its
// own reset to put them back.
class ServerPagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(UserFixture::openDatabase()); }
    void init();
    void cleanup();
    void apply_data();
    void apply();
    void probeRace();
    void saveAnotherServer();
    void storedServerIsChecked_data();
    void storedServerIsChecked();
    void saveChecksAgain_data();
    void saveChecksAgain();
    void adminGuard();
    void versionForm_data();
    void versionForm();
    void serviceRefusesOthers();
    void showNames_data();
    void showNames();
    void downloads();

private:
    // Declared before proc because proc is built on this fixture's http and account. Members are
    // destroyed in reverse order, so proc goes first even if cleanup did not run.
    UserFixture fx;
    std::unique_ptr<FakeProcedureService> proc;
    std::unique_ptr<SettingStore> settings;
};

void ServerPagesTest::init()
{
    fx.setUp();
    // fx.setUp() has to come first, since this line dereferences the fixture's http and account.
    proc = std::make_unique<FakeProcedureService>(*fx.http, *fx.account);
    settings = std::make_unique<SettingStore>();
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(true);
}

// Undoes init in reverse: proc is dropped before the fixture it was built on. The resets stand
// here and not at the end of the tests because a failed QCOMPARE returns from the test function at
// once, while cleanup still runs.
void ServerPagesTest::cleanup()
{
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(false);
    ServerManageMiddleware_c::setUserSource({});
    // adminGuard hands over the address of a local route object, which is gone by now, so the
    // static pointer must not outlive the test.
    ServerManageMiddleware_c::setNavigator(nullptr);
    // The opener set in downloads captures a local list by reference, so it has to be dropped
    // before anything else opens a link.
    MyLinkOpener_c::setOpener({});
    settings.reset();
    proc.reset();
    fx.tearDown();
}

// The toast column also selects the branch in apply(): empty means the text is accepted and the
// derived fields are compared. Refused rows leave base, origin and host blank because those are
// not looked at.
void ServerPagesTest::apply_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("toast");
    const QString keep = MyUrl_e::myUrl_prefix;
    QTest::newRow("blanks and no final slash") << " https://api.example.org/v1 " << "https://api.example.org/v1/"
                                               << "https://api.example.org" << "api.example.org" << "";
    QTest::newRow("loopback http") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080/" << "http://127.0.0.1:8080"
                                   << "127.0.0.1:8080" << "";
    QTest::newRow("localhost http") << "http://localhost:9/" << "http://localhost:9/" << "http://localhost:9" << "localhost:9" << "";
    QTest::newRow("bare host name") << "api.example.org" << "" << "" << "" << "BaseUrl不符合要求";
    QTest::newRow("empty") << "" << "" << "" << "" << "BaseUrl不符合要求";
    // This address is well formed, so it gets its own message about http and not the general one
    // for an unusable base URL.
    QTest::newRow("plain http elsewhere") << "http://api.example.org/" << "" << "" << ""
                                          << "http 只能用于本机服务器，其他服务器请使用 https";
}

void ServerPagesTest::apply()
{
    QFETCH(QString, typed);
    QFETCH(QString, base);
    QFETCH(QString, origin);
    QFETCH(QString, host);
    QFETCH(QString, toast);
    ScriptedPopup popups;
    ServerNetWorkSettingPage page(ServerSettingPort::program(nullptr, fx.store.get(), &WvnNetManager_c::to()), nullptr);
    const QString before = page.baseUrl()->value(), beforeHost = page.host()->value();
    page.baseUrl()->setValue(typed);
    page.apply();
    if (toast.isEmpty()) {
        QVERIFY(popups.toasts().isEmpty());
        QCOMPARE(page.baseUrl()->value(), base);
        QCOMPARE(page.origin()->value(), origin);
        QCOMPARE(page.referer()->value(), origin + u'/');
        QCOMPARE(page.host()->value(), host);
    } else {
        QCOMPARE(popups.toasts(), QStringList{toast});
        QCOMPARE(page.baseUrl()->value(), typed); // the typed text stays for mending
        // A refusal leaves the derived fields as they were, so the host still matches the value
        // read before typing.
        QCOMPARE(page.host()->value(), beforeHost);
    }
    Q_UNUSED(before)
}

void ServerPagesTest::probeRace()
{
    FakeService slow, fast;
    const QString path = QString::fromLatin1(GlobalStore::availablePath);
    // The delay of 300 ms makes the first probe's answer arrive after the second's, which is the
    // order this test is about.
    slow.on(path, FakeReply::envelope(2000, 200).delayed(300));
    fast.on(path, FakeReply::envelope(2000, 402));
    GlobalStore global;
    // Signing in first gives the client credentials it could send; without them the header checks
    // further down would prove nothing.
    QVERIFY(fx.signInAlice());
    const qint64 recorded = global.serverAvailable();
    ServerNetWorkSettingPage page(ServerSettingPort::program(&global, fx.store.get(), &WvnNetManager_c::to()), nullptr);
    page.baseUrl()->setValue(slow.prefix());
    // A QCoro task runs at once up to its first suspension, so the waiting text is already set
    // when probeDo() returns, and the first probe is under way before the base URL changes.
    auto first = page.probeDo();
    QCOMPARE(page.status(), QStringLiteral("正在检测中..."));
    page.baseUrl()->setValue(fast.prefix());
    auto second = page.probeDo();
    wait(std::move(second));
    QCOMPARE(page.serverUnderTest(), fast.prefix());
    QCOMPARE(page.status(), QStringLiteral("服务器正在更新"));
    // the earlier answer arrives last and is dropped
    wait(std::move(first));
    // Shows that the first probe did reach its service, so the unchanged status comes from
    // dropping its answer and not from a request that was never made.
    QCOMPARE(slow.count(path), 1);
    QCOMPARE(page.status(), QStringLiteral("服务器正在更新"));
    // no credentials go out, no state is kept
    for (const FakeService *s : {&slow, &fast}) {
        const FakeRequest r = s->requestsTo(path).first();
        QVERIFY(!r.hasHeader("JwtUser"));
        QVERIFY(!r.hasHeader("Cookie"));
    }
    QCOMPARE(global.serverAvailable(), recorded);
    // an answer outside the table leaves the waiting text
    fast.on(path, FakeReply::envelope(2000, 403));
    // The base URL still points at the fast service. A new probe replaces the old status with the
    // waiting text first, and 403 has no text of its own to put in its place.
    wait(page.probeDo());
    QCOMPARE(page.status(), QStringLiteral("正在检测中..."));
}

void ServerPagesTest::saveAnotherServer()
{
    QVERIFY(fx.signInAlice());
    // Makes sure the cookie row exists now, so that its absence after the save means it was
    // cleared.
    QVERIFY(UserFixture::row(WvnSettingKey::UserCookie));
    FakeService other;
    MyRoute_c nav;
    QList<MyRoutePage_c> routes;
    // The page needs a parent route below it, because a successful save goes back one step and a
    // declined one must not.
    for (const QString &name : {QStringLiteral("/setting/hideSetting"), QStringLiteral("/setting/hideSetting/serverNetworkSetting")}) {
        MyRoutePage_c r;
        r.name = name;
        routes << r;
    }
    nav.setRoutes(routes);
    nav.open(routes[0].name);
    nav.open(routes[1].name);
    ServerNetWorkSettingPage page(ServerSettingPort::program(nullptr, fx.store.get(), &WvnNetManager_c::to()), &nav);
    page.baseUrl()->setValue(other.prefix());
    // Fills host, origin and referer from the new address, as save checks the headers along with
    // the base URL.
    page.apply();
    // the user is told first: declined, nothing changes and the page stays
    {
        SheetAnswers sheets;
        // No answer is scripted here, which counts as declining. The run still returns true, so
        // that value does not tell whether anything was saved; the checks after this block do.
        QVERIFY(wait(page.saveTap()->run()));
        QCOMPARE(sheets.titles, QStringList{ServerNetWorkSettingPage::signOutTitle});
        QCOMPARE(sheets.contents, QStringList{ServerNetWorkSettingPage::signOutText});
    }
    QVERIFY(fx.store->isLogin());
    QVERIFY(!UserFixture::row(MyUrl_e::rowMyServer));
    QCOMPARE(nav.currentRoute(), routes[1].name);
    // A second set of answers, made only after the block above has ended and taken the declining
    // one with it.
    SheetAnswers sheets;
    sheets.answers[ServerNetWorkSettingPage::signOutTitle] = QStringLiteral("confirm");
    QVERIFY(wait(page.saveTap()->run()));
    // signed out here, and nothing of the old sign-in is left to send
    QVERIFY(!fx.store->isLogin());
    QVERIFY(fx.jwt().isEmpty());
    QVERIFY(!UserFixture::row(WvnSettingKey::UserCookie));
    QVERIFY(!UserFixture::row(WvnSettingKey::UserData));
    // The private row is kept, not deleted, which is why it can be dereferenced here: the password
    // and the token are emptied while the uid stays.
    const UserPrivateEntity_c left = UserPrivateEntity_c::fromJsonStr(*UserFixture::row(WvnSettingKey::UserPrivate));
    QVERIFY(left.passwd.isEmpty());
    QVERIFY(!left.jwt);
    QCOMPARE(left.uid, 7);
    // the row and the client follow the new server at once
    QVERIFY(UserFixture::row(MyUrl_e::rowMyServer)->contains(other.prefix()));
    QCOMPARE(WvnNetManager_c::to().prefix(), other.prefix());
    QCOMPARE(nav.currentRoute(), QStringLiteral("/setting/hideSetting"));
    // the silent sign-in has nothing to send to it
    QVERIFY(!wait(fx.store->flushSignIn()));
    // A false result alone could also come from a request that failed. The two counts show that
    // neither kind of sign-in was sent to the new server.
    QCOMPARE(other.count(QStringLiteral("/api/user/login/signin")), 0);
    QCOMPARE(other.count(QStringLiteral("/api/user/login/auto_signin")), 0);
}

void ServerPagesTest::storedServerIsChecked_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("taken");
    QTest::newRow("https elsewhere") << "https://api.example.org/" << "api.example.org" << true;
    QTest::newRow("plain http on this machine") << "http://127.0.0.1:8080/" << "127.0.0.1:8080" << true;
    QTest::newRow("plain http elsewhere") << "http://api.example.org/" << "api.example.org" << false;
    // The doubled backslashes leave the escapes \r and \n in the JSON text, and parsing turns them
    // into a real line break. A raw break inside a JSON string would be invalid JSON and would
    // test the parser instead.
    QTest::newRow("a line break in a header") << "https://api.example.org/" << "api.example.org\\r\\nX-Evil: 1" << false;
    QTest::newRow("not an address") << "api.example.org" << "api.example.org" << false;
}

void ServerPagesTest::storedServerIsChecked()
{
    // the row read at start passes the page's own check, or the built-in server stays
    QFETCH(QString, prefix);
    QFETCH(QString, host);
    QFETCH(bool, taken);
    // The fixture points the address at its loopback service, so without this reset builtIn would
    // hold that address and not the built-in one.
    MyUrl_e::resetToDefaults();
    const QString builtIn = MyUrl_e::myUrl_prefix;
    // The prefix fills both prefix and referer. The origin is "x" in the accepted rows too, so it
    // is not what gets a row refused.
    QVERIFY(wait(ISettingsRowsPort::get()->setRow(MyUrl_e::rowMyServer,
        QStringLiteral("{\"prefix\":\"%1\",\"referer\":\"%1\",\"origin\":\"x\",\"host\":\"%2\"}").arg(prefix, host))));
    LogCapture log;
    wait(MyUrl_e::initDo());
    QCOMPARE(MyUrl_e::myUrl_prefix, taken ? prefix : builtIn);
    // Compares two truth values: the host equals the row's host exactly when the row is taken, so
    // a refused row must not leave its host behind either.
    QCOMPARE(MyUrl_e::myUrl_host == host, taken);
    QCOMPARE(log.containsText(QStringLiteral("服务器地址不可用")), !taken);
    MyUrl_e::resetToDefaults();
}

// These are values that apply() would not leave in the fields; it would add the missing slash, for
// example. Here the break in the host is a real one, since the text goes straight into a field and
// not through JSON.
void ServerPagesTest::saveChecksAgain_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("host");
    QTest::newRow("plain http off this machine") << "http://api.example.org/" << "api.example.org";
    QTest::newRow("no final slash") << "https://api.example.org" << "api.example.org";
    QTest::newRow("a line break in a header") << "https://api.example.org/" << "api.example.org\r\nX-Evil: 1";
}

void ServerPagesTest::saveChecksAgain()
{
    QFETCH(QString, base);
    QFETCH(QString, host);
    QVERIFY(fx.signInAlice());
    ScriptedPopup popups;
    ServerNetWorkSettingPage page(ServerSettingPort::program(nullptr, fx.store.get(), &WvnNetManager_c::to()), nullptr);
    // Set without calling apply(), so save receives the values exactly as typed and has to judge
    // them itself.
    page.baseUrl()->setValue(base);
    page.host()->setValue(host);
    QVERIFY(wait(page.saveTap()->run()));
    QCOMPARE(popups.toasts().size(), 1);
    // nothing saved, nobody signed out
    QVERIFY(fx.store->isLogin());
    // The address in use is still the fixture's own service, the one Alice signed in to.
    QCOMPARE(MyUrl_e::myUrl_prefix, fx.http->prefix());
    QVERIFY(!UserFixture::row(MyUrl_e::rowMyServer));
}

void ServerPagesTest::adminGuard()
{
    MyRoute_c nav;
    QList<MyRoutePage_c> routes;
    for (const QString &name : {QStringLiteral("/setting/hideSetting"), QStringLiteral("/user/login"), QStringLiteral("/serverManage")}) {
        MyRoutePage_c r;
        r.name = name;
        // Only the administration route is guarded, so the guard can send a guest to the login
        // page without being asked again there.
        if (name == QLatin1String("/serverManage"))
            r.middleware = {ServerManageMiddleware_c::shared()};
        routes << r;
    }
    nav.setRoutes(routes);
    nav.open(QStringLiteral("/setting/hideSetting"));
    ServerManageMiddleware_c::setNavigator(&nav);
    // The source reads the store at the time of each check, so signing in Alice below takes effect
    // without setting it again.
    ServerManageMiddleware_c::setUserSource(ServerManageMiddleware_c::userSourceOf(fx.store.get()));
    ScriptedPopup popups;
    // a guest: the login page
    nav.open(QStringLiteral("/serverManage"));
    QCOMPARE(nav.currentRoute(), QStringLiteral("/user/login"));
    // Leaves the login page, so that only the settings route is on the stack before the next case
    // compares the whole stack.
    nav.back();
    // another account: stays where it was
    QVERIFY(fx.signInAlice());
    nav.open(QStringLiteral("/serverManage"));
    // Comparing all names, not just the current route, shows that neither the guarded page nor the
    // login page was pushed.
    QCOMPARE(nav.stackNames(), QStringList{"/setting/hideSetting"});
    QCOMPARE(popups.toasts().last(), QStringLiteral("仅管理员可以进入服务后台"));
    // the administrator passes
    ServerManageMiddleware_c::setUserSource([] { return std::make_pair(true, ServerManageMiddleware_c::adminUid); });
    nav.open(QStringLiteral("/serverManage"));
    QCOMPARE(nav.currentRoute(), QStringLiteral("/serverManage"));
}

void ServerPagesTest::versionForm_data()
{
    QTest::addColumn<QStringList>("links"); // arm64, arm32, x64, spa4, windows
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<QStringList>("posted"); // type/branch
    // The form takes three steps in a fixed order: android Main, android SPA4, windows. The two
    // android steps lack links and only report it, and the windows step posts.
    QTest::newRow("windows only") << QStringList{"", "", "", "", "https://d.example/w"}
                                  << QStringList{"android Main need link", "android SPA4 need link", "添加成功"}
                                  << QStringList{"windows/Main"};
    // Main needs all three of its links, so two are not enough. An empty windows link gives no
    // toast, and the closing toast appears although nothing was posted: it says that no post was
    // refused.
    QTest::newRow("android without x64") << QStringList{"https://d.example/a64", "https://d.example/a32", "", "", ""}
                                         << QStringList{"android Main need link", "android SPA4 need link", "添加成功"}
                                         << QStringList{};
    QTest::newRow("every link") << QStringList{"https://d/1", "https://d/2", "https://d/3", "https://d/4", "https://d/5"}
                                << QStringList{"添加成功"}
                                << QStringList{"android/Main", "android/SPA4", "windows/Main"};
}

void ServerPagesTest::versionForm()
{
    QFETCH(QStringList, links);
    QFETCH(QStringList, toasts);
    QFETCH(QStringList, posted);
    // The service checks the account itself, so a real administrator account is added and signed
    // in; replacing the guard's user source would not be enough.
    fx.account->addUser(FakeProcedureService::adminUid, QStringLiteral("admin"), QStringLiteral("admin@mail.test"),
                        QStringLiteral("admin.pw.123"));
    QVERIFY(wait(fx.store->signIn(QStringLiteral("admin.pw.123"), FakeProcedureService::adminUid)));
    ScriptedPopup popups;
    ServerAppVersionPage form(settings.get());
    // Lists the fields in the order of the links column, so links[i] lands in the right field
    // whatever the enumerators' values are.
    const ServerAppVersionPage::Field fields[] = {ServerAppVersionPage::AndroidArm64, ServerAppVersionPage::AndroidArm32,
                                                  ServerAppVersionPage::AndroidX64, ServerAppVersionPage::AndroidSpa4,
                                                  ServerAppVersionPage::WindowsMain};
    for (int i = 0; i < 5; ++i)
        form.field(fields[i])->setValue(links[i]);
    wait(form.doAddVersion());
    QCOMPARE(popups.toasts(), toasts);
    QStringList got;
    for (const QUrlQuery &q : proc->added)
        got << q.queryItemValue("type") + u'/' + q.queryItemValue("branch");
    QCOMPARE(got, posted);
    // The row without x64 posts nothing, and first() must not be called on an empty list.
    if (!proc->added.isEmpty()) {
        const QUrlQuery &q = proc->added.first();
        // The test types only links, so these three numbers are the values the form starts with.
        QCOMPARE(q.queryItemValue("version"), QStringLiteral("1700"));
        QCOMPARE(q.queryItemValue("important"), QStringLiteral("100"));
        QCOMPARE(q.queryItemValue("necessary"), QStringLiteral("200"));
        // The list travels as JSON inside a query value. Full decoding is asked for because the
        // default may leave some characters percent-encoded, and the comparison would then fail.
        QVERIFY(q.queryItemValue("downlist", QUrl::FullyDecoded).startsWith(QStringLiteral("[{\"name\":")));
    }
}

void ServerPagesTest::serviceRefusesOthers()
{
    QVERIFY(fx.signInAlice());
    ScriptedPopup popups;
    ServerAppVersionPage form(settings.get());
    form.field(ServerAppVersionPage::WindowsMain)->setValue(QStringLiteral("https://d.example/w"));
    // Two links give two possible posts, SPA4 and then windows, so a count of one shows that the
    // form stopped after the refusal.
    form.field(ServerAppVersionPage::AndroidSpa4)->setValue(QStringLiteral("https://d.example/s"));
    wait(form.doAddVersion());
    // the first post is refused: the rest are not sent, no success
    QVERIFY(proc->added.isEmpty());
    QCOMPARE(fx.http->count(QStringLiteral("/api/procedure/add/version")), 1);
    QVERIFY(!popups.toasts().contains(QStringLiteral("添加成功")));
    // a version that is not a number stops before any post
    form.field(ServerAppVersionPage::Version)->setValue(QStringLiteral("1.7"));
    wait(form.doAddVersion());
    QCOMPARE(popups.toasts().last(), QStringLiteral("version to Int error"));
    QCOMPARE(fx.http->count(QStringLiteral("/api/procedure/add/version")), 1);
}

void ServerPagesTest::showNames_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasDepict");
    QTest::newRow("android main") << "android" << "Main" << "安卓 完整版" << true;
    QTest::newRow("android spa4") << "android" << "SPA4" << "安卓 泛支持版" << true;
    QTest::newRow("windows main") << "windows" << "Main" << "Windows 完整版" << true;
    // The name is the platform, a blank and the branch label. An unknown branch leaves the label
    // empty, so the trailing blank stays and there is no description.
    QTest::newRow("windows other branch") << "windows" << "beta" << "Windows " << false;
    QTest::newRow("ios") << "ios" << "Main" << "苹果 " << false;
    // With platform and label both unknown only the blank between them is left.
    QTest::newRow("unknown") << "tv" << "Main" << " " << false;
}

void ServerPagesTest::showNames()
{
    QFETCH(QString, type);
    QFETCH(QString, branch);
    QFETCH(QString, name);
    QFETCH(bool, hasDepict);
    MyObj_c<QString> depict;
    QCOMPARE(MyAppVersionType_c::getShowName(type, MyAppVersionType_c::branchOf(branch), &depict), name);
    QCOMPARE(!depict.value.isEmpty(), hasDepict);
}

void ServerPagesTest::downloads()
{
    QList<QUrl> opened;
    // Records the address and reports success, so the test never starts a real browser.
    MyLinkOpener_c::setOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    Json one = FakeProcedureService::version(1800, "0.18.0");
    // The service sends downlist as a string holding JSON, not as a nested array, so the quotes
    // inside it are escaped.
    one["downlist"] = "[{\"name\":\"all\",\"depict\":\"\",\"link\":\"https://d.example/one\"}]";
    Json several = FakeProcedureService::version(1800, "0.18.0", 200, 200, "SPA4");
    several["type"] = "android";
    several["downlist"] = "[{\"name\":\"arm64\",\"depict\":\"a\",\"link\":\"https://d.example/a\"},"
                          "{\"name\":\"x86_64\",\"depict\":\"b\",\"link\":\"https://d.example/b\"}]";
    // SPA4 is sent first on purpose: the page puts Main in front, so index 0 below is the entry
    // with one link and index 1 the one with two.
    proc->downloadList = Json::array({several, one});
    AppDownloadPage page(settings.get());
    wait(page.load());
    QCOMPARE(page.records().size(), 2);
    QCOMPARE(page.records().first().branch, QStringLiteral("Main"));
    // one entry: opened at once
    wait(page.downloadDo(0));
    QCOMPARE(opened, QList<QUrl>{QUrl("https://d.example/one")});
    QVERIFY(MySheets::get().sheets().isEmpty());
    // several: the choice, arm64 marked
    auto choosing = page.downloadDo(1);
    // The task stays suspended while the sheet waits for a choice, so it cannot be waited for yet;
    // this runs the event loop until the sheet is up.
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("0.18.0 正式版 | 选择系统平台"));
    QCOMPARE(MySheets::get().top()->selectedRows(), QList<int>{0});
    MySheets::get().top()->tapRow(1);
    QCOMPARE(opened.last(), QUrl("https://d.example/b"));
    MySheets::get().back();
    wait(std::move(choosing));
}

WVN_TEST_MAIN(ServerPagesTest)
#include "server_pages_test.moc"
