// test-label: account
// The account pages against the loopback account service: each form's checks in
// order as a table, its flow to the service and back, each refusal the service gives
// (shown, the page kept), and the rules that keep credentials where they belong:
// a recovered password is kept only for the signed-in account's own address, a
// refused icon goes back, and the information page follows the record.
#include "app/user/account_pages.h"
#include "app/user/user_info_page.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/setting_keys/user.h"
#include "support/popup_double.h"
#include "support/page_state.h"
#include "support/test_support.h"
#include "support/wait.h"
#include "support/user_fixture.h"

namespace {

// A stack of named pages: the page under test on top of a home page.
struct Nav {
    MyRoute_c nav;
    explicit Nav(const QString &top)
    {
        QList<MyRoutePage_c> routes;
        for (const QString &name : {MyRoute_c::unknownRoute, QStringLiteral("/home/user"), QStringLiteral("/user/login"),
                                    QStringLiteral("/user/info"), QStringLiteral("/user/retrieve"),
                                    QStringLiteral("/user/login/signup/qq"), top}) {
            MyRoutePage_c r;
            r.name = name;
            if (!nav.find(name))
                routes << r;
            nav.setRoutes(routes);
        }
        nav.open(QStringLiteral("/home/user"));
        nav.open(top);
    }
};

FakeReply refusal(int code)
{
    return FakeReply::envelope(code, Json(""), QStringLiteral("fake %1").arg(code));
}

} // namespace

class AccountPagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(UserFixture::openDatabase()); }
    void init();
    void cleanup();
    void nameChecks_data();
    void nameChecks();
    void renameFlow();
    void renameRefusals_data();
    void renameRefusals();
    void bindEmail();
    void retrievePrefillsOwnAddress();
    void routesMakeFormsOverTheUserStore();
    void recoveredPasswordKeptOnlyForOwnAddress();
    void resetPasswd();
    void answerAfterTheUserMovedOn();
    void qqToken();
    void qqLoginHandler();
    void infoLines();
    void expFraction_data();
    void expFraction();
    void refusedIconGoesBack();
    void signOutAsks();
    void signOutClosesOnlyItsPage();

private:
    // The profile page's state as its route makes it over the fixture's user store.
    UserInfoPage &infoPage(QObject *owner, MyRoute_c *navigator = nullptr)
    {
        AppStores stores;
        stores.user = fx.store.get();
        stores.navigator = navigator;
        return *madeState<UserInfoPage>(userRoutes(), QStringLiteral("/user/info"), stores, owner);
    }

    UserFixture fx;
};

void AccountPagesTest::init()
{
    fx.setUp();
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(true);
}

void AccountPagesTest::cleanup()
{
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(false);
    fx.tearDown();
}

void AccountPagesTest::nameChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toast");
    const QString rule = QStringLiteral("用户名格式错误,") + LoginPage::nameRule;
    QTest::newRow("unchanged") << "alice" << "新用户名不能和原来的相同";
    QTest::newRow("another case is another name") << "Alice" << "";
    QTest::newRow("digits only") << "12345" << rule;
    QTest::newRow("with a blank") << "al ice" << rule;
    QTest::newRow("empty") << "" << rule;
}

void AccountPagesTest::nameChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, toast);
    QCOMPARE(ResetUserNamePage::check(name, QStringLiteral("alice")), toast);
}

void AccountPagesTest::renameFlow()
{
    QVERIFY(fx.signInAlice());
    ScriptedPopup popups;
    Nav n(QStringLiteral("/user/reset/name"));
    ResetUserNamePage page(fx.store.get(), &n.nav);
    QCOMPARE(page.name()->value(), QStringLiteral("alice"));
    // at once: the same name is refused before any call
    wait(page.submitAwaited());
    QCOMPARE(popups.toasts().last(), QStringLiteral("新用户名不能和原来的相同"));
    QCOMPARE(fx.http->count(QStringLiteral("/api/user/set/name")), 0);

    page.name()->setValue(QStringLiteral("alicia"));
    const int infos = fx.http->count(QStringLiteral("/api/user/get/info"));
    wait(page.submitAwaited());
    QCOMPARE(fx.account->user(7)->name, QStringLiteral("alicia"));
    // signed in again, the record read anew, then the success and the page closed
    QVERIFY(fx.http->count(QStringLiteral("/api/user/get/info")) > infos);
    QCOMPARE(fx.store->name(), QStringLiteral("alicia"));
    QVERIFY(popups.shown().contains(QStringLiteral("success:修改成功")));
    QCOMPARE(n.nav.currentRoute(), QStringLiteral("/home/user"));
}

void AccountPagesTest::renameRefusals_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("toast");
    QTest::newRow("taken") << 4013 << "该用户名已经被注册";
    QTest::newRow("within 30 days") << 4015 << "距离上次更名的间隔时间不足";
    QTest::newRow("malformed") << 4011 << "输入的用户名格式错误";
    QTest::newRow("server") << 5000 << "服务器异常";
}

void AccountPagesTest::renameRefusals()
{
    QFETCH(int, code);
    QFETCH(QString, toast);
    QVERIFY(fx.signInAlice());
    ScriptedPopup popups;
    Nav n(QStringLiteral("/user/reset/name"));
    ResetUserNamePage page(fx.store.get(), &n.nav);
    page.name()->setValue(QStringLiteral("alicia"));
    fx.http->once(QStringLiteral("/api/user/set/name"), refusal(code));
    wait(page.submitAwaited());
    QCOMPARE(popups.toasts().last(), toast);
    QCOMPARE(n.nav.currentRoute(), QStringLiteral("/user/reset/name"));
    QCOMPARE(page.name()->value(), QStringLiteral("alicia"));
    QVERIFY(!page.busy());
}

void AccountPagesTest::bindEmail()
{
    QVERIFY(fx.signInAlice());
    ScriptedPopup popups;
    Nav n(QStringLiteral("/user/bindEmail"));
    UserBindEmail page(fx.store.get(), &n.nav);
    QCOMPARE(page.accountLine(), QStringLiteral("您正在为账号 alice 绑定邮箱"));
    // the page's own messages, in order
    QCOMPARE(UserBindEmail::check(QStringLiteral("a@b"), QStringLiteral("x")), QStringLiteral("邮箱格式错误"));
    QCOMPARE(UserBindEmail::check(QStringLiteral("a@b.c"), QStringLiteral("12345")), QStringLiteral("验证码格式错误"));
    page.email()->setValue(QStringLiteral("new@mail.test"));
    page.requestCode();
    QTRY_VERIFY(page.code()->isCounting());
    // a wrong code: the service's refusal, the page stays with its texts
    page.emailCode()->setValue(QStringLiteral("999999"));
    wait(page.submitAwaited());
    QCOMPARE(popups.toasts().last(), QStringLiteral("邮箱验证码错误"));
    QCOMPARE(n.nav.currentRoute(), QStringLiteral("/user/bindEmail"));
    // the code as typed, a leading zero included
    page.emailCode()->setValue(fx.account->nextEmailCode);
    wait(page.submitAwaited());
    QCOMPARE(fx.account->user(7)->email, QStringLiteral("new@mail.test"));
    QCOMPARE(popups.toasts().last(), QStringLiteral("绑定成功"));
    QCOMPARE(n.nav.currentRoute(), QStringLiteral("/home/user"));
    QTRY_COMPARE(fx.store->user().email, QStringLiteral("new@mail.test"));
}

void AccountPagesTest::retrievePrefillsOwnAddress()
{
    {
        UserRetrieve signedOut(fx.store.get(), nullptr);
        QCOMPARE(signedOut.email()->value(), QString());
    }
    QVERIFY(fx.signInAlice());
    UserRetrieve page(fx.store.get(), nullptr);
    QCOMPARE(page.email()->value(), QStringLiteral("alice@mail.test"));
    QCOMPARE(UserRetrieve::modeText(page.mode()), QStringLiteral("MyShowType_e.passwd"));
    QCOMPARE(UserRetrieve::check("a@b.c", "12a456", "good.pass_1"), QStringLiteral("邮箱验证码格式错误"));
    QCOMPARE(UserRetrieve::check("a@b.c", "123456", "short"), QStringLiteral("密码格式错误"));
}

void AccountPagesTest::routesMakeFormsOverTheUserStore()
{
    QVERIFY(fx.signInAlice());
    Nav n(QStringLiteral("/user/login"));
    AppStores stores;
    stores.user = fx.store.get();
    stores.navigator = &n.nav;
    QObject owner;
    const QList<MyRoutePage_c> routes = userRoutes();
    QCOMPARE(madeState<LoginPage>(routes, QStringLiteral("/user/login"), stores, &owner)->nameText()->value(),
             QStringLiteral("alice"));
    QCOMPARE(madeState<ResetUserNamePage>(routes, QStringLiteral("/user/reset/name"), stores, &owner)->name()->value(),
             QStringLiteral("alice"));
    QCOMPARE(madeState<UserRetrieve>(routes, QStringLiteral("/user/retrieve"), stores, &owner)->email()->value(),
             QStringLiteral("alice@mail.test"));
    QVERIFY(madeState<UserBindEmail>(routes, QStringLiteral("/user/bindEmail"), stores, &owner)->accountLine().contains(u"alice"));
    QVERIFY(madeState<UserResetPasswd>(routes, QStringLiteral("/user/resetPasswd"), stores, &owner)->accountLine().contains(u"alice"));
    // the login page it was made on is the one it leaves
    auto *qq = madeState<SignUpByQQPage>(routes, QStringLiteral("/user/login/signup/qq"), stores, &owner);
    qq->back();
    QCOMPARE(n.nav.depth(), 1);
}

void AccountPagesTest::recoveredPasswordKeptOnlyForOwnAddress()
{
    QVERIFY(fx.signInAlice());
    const auto storedPasswd = [] {
        const auto row = UserFixture::row(WvnSettingKey::UserPrivate);
        return row ? UserPrivateEntity_c::fromJsonStr(*row).passwd : QString();
    };
    QCOMPARE(storedPasswd(), UserFixture::alicePw);
    ScriptedPopup popups;
    UserRetrieve page(fx.store.get(), nullptr);

    // Bob's address recovered while Alice is signed in: Bob's password is not Alice's
    page.email()->setValue(QStringLiteral("bob@mail.test"));
    page.requestCode();
    QTRY_VERIFY(page.code()->isCounting());
    page.emailCode()->setValue(fx.account->nextEmailCode);
    page.passwd()->setValue(QStringLiteral("bob.new.pw1"));
    wait(page.submitAwaited());
    QCOMPARE(page.mode(), MyShowType_e::tip);
    QCOMPARE(page.resultText(), QStringLiteral("修改密码成功！请重新登录"));
    QCOMPARE(fx.account->user(8)->passwd, QStringLiteral("bob.new.pw1"));
    QCOMPARE(fx.store->user().passwd, UserFixture::alicePw);
    QCOMPARE(storedPasswd(), UserFixture::alicePw);

    // Alice's own address: kept in the record and in the protected row
    page.setModeIndex(int(MyShowType_e::passwd));
    page.email()->setValue(QStringLiteral("alice@mail.test"));
    fx.account->nextEmailCode = QStringLiteral("654321");
    QVERIFY(wait(fx.store->load_retrieveEmailCode(QStringLiteral("alice@mail.test"))));
    page.emailCode()->setValue(QStringLiteral("654321"));
    page.passwd()->setValue(QStringLiteral("alice.new.pw"));
    wait(page.submitAwaited());
    QCOMPARE(page.mode(), MyShowType_e::tip);
    QCOMPARE(fx.store->user().passwd, QStringLiteral("alice.new.pw"));
    QCOMPARE(storedPasswd(), QStringLiteral("alice.new.pw"));

    // a refused code: nothing changes, the form stays
    page.setModeIndex(int(MyShowType_e::passwd));
    page.emailCode()->setValue(QStringLiteral("000000"));
    page.passwd()->setValue(QStringLiteral("other.pw.123"));
    wait(page.submitAwaited());
    QCOMPARE(page.mode(), MyShowType_e::passwd);
    QCOMPARE(popups.toasts().last(), QStringLiteral("邮箱验证码错误"));
    QCOMPARE(storedPasswd(), QStringLiteral("alice.new.pw"));
}

void AccountPagesTest::resetPasswd()
{
    QVERIFY(fx.signInAlice());
    ScriptedPopup popups;
    Nav n(QStringLiteral("/user/resetPasswd"));
    UserResetPasswd page(fx.store.get(), &n.nav);
    QCOMPARE(UserResetPasswd::check("short", "good.pass_1"), QStringLiteral("输入的旧密码格式错误"));
    QCOMPARE(UserResetPasswd::check("good.pass_1", "bad pass"), QStringLiteral("输入的新密码格式错误"));
    // a wrong old password: refused by the service, the page kept
    page.oldPasswd()->setValue(QStringLiteral("wrong.pass1"));
    page.newPasswd()->setValue(QStringLiteral("alice.next1"));
    wait(page.submitAwaited());
    QCOMPARE(popups.toasts().last(), QStringLiteral("旧密码不正确"));
    QCOMPARE(n.nav.currentRoute(), QStringLiteral("/user/resetPasswd"));
    // the right one: changed, closed, and signed in again with the new password
    page.oldPasswd()->setValue(UserFixture::alicePw);
    const int signIns = fx.http->count(QStringLiteral("/api/user/login/signin"));
    wait(page.submitAwaited());
    QCOMPARE(fx.account->user(7)->passwd, QStringLiteral("alice.next1"));
    QVERIFY(popups.toasts().contains(QStringLiteral("密码修改成功")));
    QCOMPARE(n.nav.currentRoute(), QStringLiteral("/home/user"));
    QTRY_COMPARE(fx.http->count(QStringLiteral("/api/user/login/signin")), signIns + 1);
    QTRY_COMPARE(fx.store->user().passwd, QStringLiteral("alice.next1"));
}

// A form's answer comes when the user has opened another page over it: that page
// stays, and the spent passwords stay in no box. The link that leaves the form is off
// while the change is sent.
void AccountPagesTest::answerAfterTheUserMovedOn()
{
    QVERIFY(fx.signInAlice());
    ScriptedPopup popups;
    Nav n(QStringLiteral("/user/resetPasswd"));
    UserResetPasswd page(fx.store.get(), &n.nav);
    page.oldPasswd()->setValue(UserFixture::alicePw);
    page.newPasswd()->setValue(QStringLiteral("alice.next1"));
    auto sending = page.submitAwaited();
    QVERIFY(page.busy());
    QVERIFY(!page.openRetrieve());
    QCOMPARE(n.nav.currentRoute(), QStringLiteral("/user/resetPasswd"));
    n.nav.open(QStringLiteral("/user/retrieve")); // reached another way meanwhile
    wait(std::move(sending));
    QCOMPARE(fx.account->user(7)->passwd, QStringLiteral("alice.next1"));
    QCOMPARE(n.nav.stackNames(), (QStringList{"/home/user", "/user/resetPasswd", "/user/retrieve"}));
    QCOMPARE(page.oldPasswd()->value(), QString());
    QCOMPARE(page.newPasswd()->value(), QString());
    QVERIFY(page.openRetrieve()); // free again

    // the rename: its page stays under the one opened over it, which stays too
    Nav r(QStringLiteral("/user/reset/name"));
    ResetUserNamePage rename(fx.store.get(), &r.nav);
    rename.name()->setValue(QStringLiteral("alicia"));
    auto renaming = rename.submitAwaited();
    r.nav.open(QStringLiteral("/user/info"));
    wait(std::move(renaming));
    QCOMPARE(fx.account->user(7)->name, QStringLiteral("alicia"));
    QCOMPARE(r.nav.currentRoute(), QStringLiteral("/user/info"));
    QCOMPARE(r.nav.depth(), 3);
}

void AccountPagesTest::qqToken()
{
    SignUpByQQPage page(fx.store.get(), nullptr);
    page.setRouteArgument(QVariant(42));
    QVERIFY(!page.hasToken());
    page.setRouteArgument(QVariant());
    QVERIFY(!page.hasToken());
    // no token: the store refuses the sign-up without asking the service, silently
    page.nameText()->setValue(QStringLiteral("newbie"));
    page.signUpPasswd()->setValue(QStringLiteral("newbie.pw1"));
    page.confirmPasswd()->setValue(QStringLiteral("newbie.pw1"));
    wait(page.submitAwaited());
    QCOMPARE(fx.http->count(QStringLiteral("/api/user/login/signup/qq")), 0);
    QCOMPARE(SignUpByQQPage::checkSignUp("123", "newbie.pw1", "newbie.pw1"),
             QStringLiteral("用户名格式错误,") + LoginPage::nameRule);
    QCOMPARE(SignUpByQQPage::checkSignUp("newbie", "newbie.pw1", "newbie.pw2"), QStringLiteral("两次输入的密码不一致"));
    // the tabs share the name; the passwords are separate
    page.setModeIndex(int(SignUpByQQPage::Mode::Bind));
    QCOMPARE(page.nameText()->value(), QStringLiteral("newbie"));
    QCOMPARE(page.bindPasswd()->value(), QString());
}

void AccountPagesTest::qqLoginHandler()
{
    Nav n(QStringLiteral("/user/login"));
    // no account for the token: the sign-up page opens with it
    auto handling = SignUpByQQPage::onQQLoginResp(QStringLiteral("qq-token-1"), fx.store.get(), &n.nav);
    QTRY_COMPARE(n.nav.currentRoute(), QStringLiteral("/user/login/signup/qq"));
    // binding there: Alice signs in, the token is tied to her, both pages close
    SignUpByQQPage page(fx.store.get(), &n.nav);
    page.setRouteArgument(QStringLiteral("qq-token-1"));
    page.setModeIndex(int(SignUpByQQPage::Mode::Bind));
    page.nameText()->setValue(QStringLiteral("7"));
    page.bindPasswd()->setValue(UserFixture::alicePw);
    wait(page.submitAwaited());
    wait(std::move(handling));
    QCOMPARE(fx.account->user(7)->qqToken, QStringLiteral("qq-token-1"));
    QCOMPARE(n.nav.currentRoute(), QStringLiteral("/home/user"));
    // the tied token now signs in directly and closes the login page
    Nav again(QStringLiteral("/user/login"));
    wait(SignUpByQQPage::onQQLoginResp(QStringLiteral("qq-token-1"), fx.store.get(), &again.nav));
    QCOMPARE(again.nav.currentRoute(), QStringLiteral("/home/user"));
    QVERIFY(fx.store->isLogin());
}

void AccountPagesTest::infoLines()
{
    fx.account->user(7)->email.clear();
    QVERIFY(fx.signInAlice());
    QObject owner;
    UserInfoPage &page = infoPage(&owner);
    QCOMPARE(page.emailLine(), QStringLiteral("• 邮箱: 未绑定"));
    QVERIFY(page.offersEmailBinding());
    QCOMPARE(page.uidLine(), QStringLiteral("UID: 7"));
    QCOMPARE(page.qqLine(), QStringLiteral("• QQ: 未绑定"));
    QCOMPARE(page.sexText(), QString()); // -1: no tag
    QCOMPARE(page.levelText(), QStringLiteral("LV 2"));
    QCOMPARE(page.expText(), QStringLiteral("0 / 1777"));
    fx.account->user(7)->sex = 2;
    fx.account->user(7)->email = QStringLiteral("a@mail.test");
    QVERIFY(wait(fx.store->getUserInfo(MyLoadPlain_e::OnlyNet, false)));
    QCOMPARE(page.sexText(), QStringLiteral("女"));
    // the e-mail row keeps what it showed when built; a new page shows the address
    QVERIFY(page.offersEmailBinding());
    UserInfoPage &fresh = infoPage(&owner);
    QCOMPARE(fresh.emailLine(), QStringLiteral("• 邮箱: a@mail.test"));
    QVERIFY(!fresh.offersEmailBinding());
}

void AccountPagesTest::expFraction_data()
{
    QTest::addColumn<qint64>("exp");
    QTest::addColumn<qint64>("level");
    QTest::addColumn<double>("fraction");
    QTest::newRow("half of level 3") << qint64(7777 / 2) << qint64(3) << double(7777 / 2) / 7777;
    QTest::newRow("level 9 needs 77777") << qint64(77777) << qint64(9) << 1.0;
    QTest::newRow("above the need") << qint64(2000) << qint64(1) << 2000.0 / 777;
    QTest::newRow("none") << qint64(0) << qint64(3) << 0.0;
    QTest::newRow("negative") << qint64(-5) << qint64(3) << 0.0;
}

void AccountPagesTest::expFraction()
{
    QFETCH(qint64, exp);
    QFETCH(qint64, level);
    QFETCH(double, fraction);
    QCOMPARE(UserInfoPage::expFraction(exp, level), fraction);
}

void AccountPagesTest::refusedIconGoesBack()
{
    QVERIFY(fx.signInAlice());
    QObject owner;
    UserInfoPage &page = infoPage(&owner);
    const QString before = fx.store->iconText();
    // accepted: kept here and on the service
    wait(page.changeIconDo(QStringLiteral("https://img.example/a.png")));
    QCOMPARE(fx.store->iconText(), QStringLiteral("https://img.example/a.png"));
    QCOMPARE(fx.account->user(7)->icon, QStringLiteral("https://img.example/a.png"));
    // refused: the icon shown before comes back
    fx.http->once(QStringLiteral("/api/user/set/info"), refusal(4011));
    wait(page.changeIconDo(QStringLiteral("https://img.example/b.png")));
    QCOMPARE(fx.store->iconText(), QStringLiteral("https://img.example/a.png"));
    // refused after the user chose yet another one meanwhile: that one stays
    fx.http->once(QStringLiteral("/api/user/set/info"), refusal(4011).delayed(200));
    auto slow = page.changeIconDo(QStringLiteral("https://img.example/c.png"));
    fx.store->setIconLocal(UserDataEntity_c::iconFrom(QStringLiteral("https://img.example/d.png")));
    wait(std::move(slow));
    QCOMPARE(fx.store->iconText(), QStringLiteral("https://img.example/d.png"));
    Q_UNUSED(before)
}

void AccountPagesTest::signOutAsks()
{
    QVERIFY(fx.signInAlice());
    Nav n(QStringLiteral("/user/info"));
    QObject owner;
    UserInfoPage &page = infoPage(&owner, &n.nav);
    auto asking = page.signOutDo();
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("确定退出账号?"));
    MySheets::get().top()->cancel();
    wait(std::move(asking));
    QVERIFY(fx.store->isLogin());
    QCOMPARE(n.nav.currentRoute(), QStringLiteral("/user/info"));
    auto confirming = page.signOutDo();
    QTRY_VERIFY(MySheets::get().top());
    MySheets::get().top()->confirm();
    wait(std::move(confirming));
    QVERIFY(!fx.store->isLogin());
    QCOMPARE(n.nav.currentRoute(), QStringLiteral("/home/user"));
    // the guard sends a guest to the login page, and none without a source to ask
    UserInfoMiddleware_c::setSignedIn([this] { return fx.store->isLogin(); });
    QCOMPARE(UserInfoMiddleware_c::shared()->redirect(QStringLiteral("/user/info")), std::optional<QString>(QStringLiteral("/user/login")));
    QVERIFY(fx.signInAlice());
    QCOMPARE(UserInfoMiddleware_c::shared()->redirect(QStringLiteral("/user/info")), std::nullopt);
    UserInfoMiddleware_c::setSignedIn({});
    QCOMPARE(UserInfoMiddleware_c::shared()->redirect(QStringLiteral("/user/info")), std::optional<QString>(QStringLiteral("/user/login")));
}

void AccountPagesTest::signOutClosesOnlyItsPage()
{
    // confirmed; while the sign-out runs the rows that leave the page are off, and a
    // page opened over it meanwhile is not the one that closes
    QVERIFY(fx.signInAlice());
    Nav n(QStringLiteral("/user/info"));
    QObject owner;
    UserInfoPage &page = infoPage(&owner, &n.nav);
    bool offered = true;
    connect(&page, &UserInfoPage::busyChanged, &page, [&] {
        if (!page.busy())
            return;
        offered = page.open(QStringLiteral("/user/reset/name"));
        n.nav.open(QStringLiteral("/user/login"));
    });
    auto confirming = page.signOutDo();
    QTRY_VERIFY(MySheets::get().top());
    MySheets::get().top()->confirm();
    wait(std::move(confirming));
    QVERIFY(!offered);
    QVERIFY(!fx.store->isLogin());
    QVERIFY(!page.busy());
    QCOMPARE(n.nav.stackNames(), (QStringList{"/home/user", "/user/info", "/user/login"}));
}

WVN_TEST_MAIN(AccountPagesTest)
#include "account_pages_test.moc"
