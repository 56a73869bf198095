// test-label: user
#include "support/user_fixture.h"

#include "quillon/manager/popup.h"

#include <QSignalSpy>


namespace {

// Builds a token whose refresh text is fixed at "refresh-1", which the tests later look for in the
// refresh calls. expires is an absolute time in seconds, so callers add their offset to the
// clock's nowMs() / 1000.
AliDriveToken_c aliToken(qint64 expires, const QString &access = QStringLiteral("old-access"))
{
    AliDriveToken_c t;
    t.type = QStringLiteral("Bearer");
    t.accessToken = access;
    t.reflushToken = QStringLiteral("refresh-1");
    t.expires = expires;
    return t;
}

// Takes the first argument of each recorded emission, in order of arrival. constLast() on the
// result is therefore the newest toast, even when one spy covers several steps of a test.
QStringList toastTexts(const QSignalSpy &spy)
{
    QStringList out;
    for (const auto &args : spy)
        out << args.at(0).toString();
    return out;
}

} // namespace

// Runs the account side of UserStore against a fake service. The one fixture f is shared by the
// tests and is set up and torn down around each test function and each data row, while the
// database stays open for the whole class. Tests prepare the fake account, scripted replies or
// drive tokens first, then await a store call, and then check its result, the requests sent and
// the state left in the fake.
class UserAccountTest : public QObject {
    Q_OBJECT
    UserFixture f;

private slots:
    // Qt Test runs no test function when this check fails, so the tests can rely on an open
    // database.
    void initTestCase() { QVERIFY(UserFixture::openDatabase()); }
    void cleanupTestCase() { WvnDataBase::closeForTests(); }
    // Called again before each row of a data-driven test, so rows do not inherit each other's
    // sign-in or requests.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void signUpSendsTheCodeAsTextAndSignsIn();
    void qqSignInAndCodes();
    void recoveryAndChangeKeepPasswordsOutOfAddresses();
    void searchAndUsersByUid();
    void guardsAndLevels_data();
    void guardsAndLevels();
    void driveTokenRefreshesBeforeItExpires_data();
    void driveTokenRefreshesBeforeItExpires();
    void overlappingRequestsShareOneRefresh();
    void tokenStoresAndFailedRefresh();
};

void UserAccountTest::signUpSendsTheCodeAsTextAndSignsIn()
{
    // One call lacks the password and the other the name. Both must be refused before anything is
    // sent, which the empty request list below proves.
    QVERIFY(!QCoro::waitFor(f.store->signUp(QStringLiteral("c@mail.test"), QStringLiteral("012345"), QString(),
                                            QStringLiteral("carol"))));
    QVERIFY(!QCoro::waitFor(f.store->signUp(QStringLiteral("c@mail.test"), QStringLiteral("012345"),
                                            QStringLiteral("carol.pw1"), QString())));
    QVERIFY(f.http->requests().isEmpty());

    // Created before the calls, so the log lines written during the sign-up are captured for the
    // checks at the end.
    LogCapture log;
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    QCOMPARE(QCoro::waitFor(f.store->load_bindEmailCode(QStringLiteral("c@mail.test"))), std::optional<qint64>(60));
    QVERIFY(QCoro::waitFor(f.store->signUp(QStringLiteral("c@mail.test"), QStringLiteral("012345"),
                                           QStringLiteral("carol.pw1"), QStringLiteral("carol"))));
    const FakeRequest up = f.http->requestsTo(QStringLiteral("/api/user/login/signup")).first();
    // The code begins with a zero. Had it passed through a number, "012345" would arrive as
    // "12345".
    QCOMPARE(up.form().queryItemValue(QStringLiteral("emailcode")), QStringLiteral("012345"));
    QVERIFY(toastTexts(toasts).contains(QStringLiteral("注册成功")));
    // signed in as the new account with its name
    QCOMPARE(f.store->user().name, QStringLiteral("carol"));
    QVERIFY(f.store->isLogin());
    // Sign-up goes on into the usual salted sign-in. The salt request shows that the new name, not
    // the e-mail, is the identity used for it.
    QCOMPARE(f.http->requestsTo(QStringLiteral("/api/user/login/passwd_solt")).first().query.queryItemValue("name"),
             QStringLiteral("carol"));
    // the code is logged by its length only
    QVERIFY(log.containsText(QStringLiteral("emailcode_len: 6")));
    QVERIFY(!log.containsText(QStringLiteral("012345")));
    QVERIFY(f.settle(1));
}

void UserAccountTest::qqSignInAndCodes()
{
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    // Shared with the store call, which leaves the reply code in it. The same object serves both
    // attempts and goes from 4004 to 2000.
    auto state = std::make_shared<MyObj_c<int>>(0);
    QVERIFY(!QCoro::waitFor(f.store->signIn_byqq(QStringLiteral("qq-unknown"), true, state)));
    QCOMPARE(state->value, 4004);
    // A QQ account that is bound to nobody is reported through the state only, without a toast.
    QVERIFY(toastTexts(toasts).isEmpty());

    // Binding the token to account 8 on the service is what lets the second attempt succeed.
    f.account->user(8)->qqToken = QStringLiteral("qq-bob");
    QVERIFY(QCoro::waitFor(f.store->signIn_byqq(QStringLiteral("qq-bob"), true, state)));
    QCOMPARE(state->value, 2000);
    QCOMPARE(f.store->user().uid, 8);
    // A sign-in by QQ gives the store no password to keep, so the request for the automatic
    // sign-in cookie has to carry the QQ token instead, as checked below.
    QCOMPARE(f.store->user().passwd, QString());
    // signIn_byqq can return before the cookie request has been made, so its form is read only
    // after settling.
    QVERIFY(f.settle(1));
    const FakeRequest cookie = f.http->requestsTo(QStringLiteral("/api/user/login/set/auto_signin")).first();
    QCOMPARE(cookie.form().queryItemValue(QStringLiteral("qq_token")), QStringLiteral("qq-bob"));
    QVERIFY(!cookie.form().hasQueryItem(QStringLiteral("passwd")));

    // too many requests: its toast, and the wait still comes back
    f.http->once(QStringLiteral("/api/user/get/retrieve_emailcode"), FakeReply::envelope(4016, Json(42)));
    // The refusal 4016 carries 42 as its data and still yields a value. The refusal 4013 further
    // down has no data and yields none.
    QCOMPARE(QCoro::waitFor(f.store->load_retrieveEmailCode(QStringLiteral("bob@mail.test"))),
             std::optional<qint64>(42));
    QCOMPARE(toastTexts(toasts).constLast(), QStringLiteral("请求太频繁"));
    f.http->once(QStringLiteral("/api/user/get/bind_emailcode"), FakeReply::envelope(4013));
    QCOMPARE(QCoro::waitFor(f.store->load_bindEmailCode(QStringLiteral("bob@mail.test"))), std::nullopt);
    QCOMPARE(toastTexts(toasts).constLast(), QStringLiteral("该邮箱已被其他账号绑定"));

    // The leading zeros check the binding path as well: the fake expects "000777" as text, and the
    // e-mail changes only when the code matches.
    f.account->nextEmailCode = QStringLiteral("000777");
    QVERIFY(QCoro::waitFor(f.store->load_bindEmailCode(QStringLiteral("new@mail.test"))));
    QVERIFY(QCoro::waitFor(f.store->post_bindEmail(QStringLiteral("new@mail.test"), QStringLiteral("000777"))));
    QCOMPARE(f.account->user(8)->email, QStringLiteral("new@mail.test"));
}

void UserAccountTest::recoveryAndChangeKeepPasswordsOutOfAddresses()
{
    const QString fresh = QStringLiteral("Fresh.pw2025");
    QVERIFY(QCoro::waitFor(f.store->load_retrieveEmailCode(QStringLiteral("alice@mail.test"))));
    QVERIFY(QCoro::waitFor(
        f.store->post_retrieve_passwd_byEmail(QStringLiteral("alice@mail.test"), QStringLiteral("012345"), fresh)));
    const FakeRequest byEmail = f.http->requestsTo(QStringLiteral("/api/user/set/passwd/byemail")).first();
    // target is the address with its query. The new password may appear in the body only, while
    // the code does travel in the query.
    QVERIFY(!byEmail.target.contains(fresh));
    QCOMPARE(byEmail.form().queryItemValue(QStringLiteral("passwd")), fresh);
    QCOMPARE(byEmail.query.queryItemValue(QStringLiteral("emailcode")), QStringLiteral("012345"));
    QCOMPARE(f.account->user(7)->passwd, fresh);

    // the change sends the old password's digest, never the old password
    QVERIFY(QCoro::waitFor(f.store->signIn(fresh, 7)));
    // The sign-in above had to use the recovered password, because the fake account has held it
    // since the reset.
    QVERIFY(f.settle(1));
    // The new password comes first and the old one second. This call puts Alice's usual password
    // back in place of the recovered one.
    QVERIFY(QCoro::waitFor(f.store->post_reset_passwd(UserFixture::alicePw, fresh)));
    const FakeRequest change = f.http->requestsTo(QStringLiteral("/api/user/set/passwd")).first();
    QVERIFY(!change.body.contains(fresh.toUtf8()));
    // The salt is read after the change, so this comparison also depends on a password change
    // leaving the account's salt as it was.
    QCOMPARE(change.form().queryItemValue(QStringLiteral("old_passwd")),
             FakeAccountService::digest(fresh, f.account->user(7)->salt));
    QCOMPARE(f.account->user(7)->passwd, UserFixture::alicePw);
    // A wrong old password makes the call return false.
    QVERIFY(!QCoro::waitFor(f.store->post_reset_passwd(QStringLiteral("x.y.z.w.v"), QStringLiteral("not.the.old"))));

    QVERIFY(QCoro::waitFor(f.store->post_setUserName(QStringLiteral("alice2"))));
    QVERIFY(QCoro::waitFor(f.store->post_setInfo(QStringLiteral("https://img.test/a.png"), QStringLiteral("hi"), 2)));
    QCOMPARE(f.account->user(7)->name, QStringLiteral("alice2"));
    QCOMPARE(f.account->user(7)->sex, 2);
}

void UserAccountTest::searchAndUsersByUid()
{
    // With no uid to ask for, the result is no value rather than an empty list, and no request is
    // made.
    QCOMPARE(QCoro::waitFor(f.store->load_user_byuids({})), std::nullopt);
    QVERIFY(f.http->requests().isEmpty());

    const auto users = QCoro::waitFor(f.store->load_user_byuids({8, 7}));
    // The uids are sent as repeated uid items in the order given, here 8 before 7. The result
    // keeps that order, so bob comes first.
    QCOMPARE(f.http->requests().constLast().target, QStringLiteral("/api/user/get/open_info/byuids?uid=8&uid=7"));
    QCOMPARE(users->size(), 2);
    QCOMPARE(users->at(0).name, QStringLiteral("bob"));

    // The search reply lists uids in mixed forms. 7 and the text "8" are usable, "x1" and 2.5 are
    // dropped, and so the follow-up request asks for 7 and 8.
    f.http->once(QStringLiteral("/api/search/user"), FakeReply::envelope(2000, Json::array({7, "x1", "8", 2.5})));
    const auto found = QCoro::waitFor(f.store->load_search(QStringLiteral("o")));
    // The last request is the lookup by uid that follows the search, not the search itself.
    QCOMPARE(f.http->requests().constLast().query.allQueryItemValues(QStringLiteral("uid")), QStringList({"7", "8"}));
    QCOMPARE(found->size(), 2);
    f.http->once(QStringLiteral("/api/search/user"), FakeReply::envelope(2000, Json::array()));
    const auto none = QCoro::waitFor(f.store->load_search(QStringLiteral("zz")));
    // An empty list means that nobody was found and no value means that the search was refused.
    // Callers can tell them apart, so both cases are checked.
    QVERIFY(none && none->isEmpty());
    f.http->once(QStringLiteral("/api/search/user"), FakeReply::envelope(4011));
    QCOMPARE(QCoro::waitFor(f.store->load_search(QStringLiteral("zz"))), std::nullopt);
}

void UserAccountTest::guardsAndLevels_data()
{
    QTest::addColumn<qint64>("level");
    QTest::addColumn<qint64>("exp");
    // Levels outside the table are clamped: -1 needs the same 77 as level 0, and from level 6
    // upwards the value stays at 77777.
    const QList<QPair<qint64, qint64>> table{{-1, 77},    {0, 77},     {1, 777},     {2, 1777},   {3, 7777},
                                             {4, 17777}, {5, 37777}, {6, 77777}, {7, 77777}, {100, 77777}};
    for (const auto &[level, exp] : table)
        QTest::addRow("level %lld", level) << level << exp;
}

void UserAccountTest::guardsAndLevels()
{
    QFETCH(qint64, level);
    QFETCH(qint64, exp);
    QCOMPARE(UserStore::getLeveNeedExp(level), exp);

    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    QSignalSpy alert(f.store.get(), &UserStore::loginAlert);
    // Nobody is signed in, so both calls return false. Only the one given true shows a toast,
    // hence the single text expected below.
    QVERIFY(!f.store->assertLoginDoTip(false));
    QVERIFY(!f.store->assertLoginDoTip(true));
    QCOMPARE(toastTexts(toasts), QStringList({"请登录账号"}));
    QVERIFY(!f.store->assertLoginDoAlert());
    QCOMPARE(alert.count(), 1);
    // The fourth argument of the signal carries the route of the sign-in page.
    QCOMPARE(alert.first().at(3).toString(), QStringLiteral("/user/login"));
}

void UserAccountTest::driveTokenRefreshesBeforeItExpires_data()
{
    QTest::addColumn<qint64>("expiresIn"); // seconds from now
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("an hour left") << qint64(3600) << false << false;
    // The rows at 61 and 60 seconds fix the limit: a token with more than 60 seconds left is used
    // as it is, and one with 60 or fewer is renewed first.
    QTest::newRow("61 s left") << qint64(61) << false << false;
    QTest::newRow("60 s left") << qint64(60) << false << true;
    QTest::newRow("5 s past") << qint64(-5) << false << true;
    QTest::newRow("forced") << qint64(3600) << true << true;
}

void UserAccountTest::driveTokenRefreshesBeforeItExpires()
{
    QFETCH(qint64, expiresIn);
    QFETCH(bool, force);
    QFETCH(bool, refreshed);

    // Time stands still on this clock, so the rows at 60 and 61 seconds cannot drift over the
    // limit while the test runs.
    ManualClock clock;
    Clock::install(&clock);
    const qint64 now = clock.nowMs() / 1000;
    // The token is stored as JSON text in the account before the sign-in, since the store gets it
    // from the service with the user's record.
    f.account->user(7)->tokenAliDrive = JsonHelper::dump(aliToken(now + expiresIn).toJson());
    QVERIFY(f.signInAlice());
    // What the fake drive port hands out when asked. Its different access text tells a renewed
    // token from the stored one.
    f.drives.ali = aliToken(now + 7200, QStringLiteral("new-access"));

    const auto auth = QCoro::waitFor(f.store->getAliDriveAuthorization(force));
    // clock is a local object and a failing comparison returns at once, so the clock is taken out
    // before the results are compared.
    Clock::install(nullptr);
    QCOMPARE(auth, std::optional<QString>(refreshed ? "Bearer new-access" : "Bearer old-access"));
    // The port must have been asked exactly once with the stored refresh text, or not at all while
    // the old token is still good.
    QCOMPARE(f.drives.refreshTokens, refreshed ? QStringList{"refresh-1"} : QStringList());
    // the renewed token is stored with the account and the user carries it
    QTRY_COMPARE(f.http->count(QStringLiteral("/api/user/set/token_alidrive")), refreshed ? 1 : 0);
    // In both outcomes the user's record must agree with the authorization returned above.
    QCOMPARE(f.store->user().alidriveToken->accessToken, refreshed ? "new-access" : "old-access");
}

namespace {
// A renewal that answers a second later on the program's clock, so requests can overlap it.
class HeldDriveRefresh final : public IDriveTokenRefreshPort {
public:
    std::optional<AliDriveToken_c> ali;
    // Refresh texts in the order in which they were asked for. Its length is the number of
    // renewals started.
    QStringList asked;
    QCoro::Task<std::optional<AliDriveToken_c>> refreshAliDriveToken(QString refreshToken) override
    {
        // Noted before the wait, so a test can count the renewals while they are still pending.
        asked << refreshToken;
        co_await Clock::sleep(std::chrono::seconds(1));
        // Read after the wait, so the answer is what ali holds once the second is over.
        const std::optional<AliDriveToken_c> fresh = ali;
        co_return fresh;
    }
    QCoro::Task<std::optional<BaiduPanToken_c>> refreshBaiduPanToken(QString) override { co_return std::nullopt; }
};
} // namespace

void UserAccountTest::overlappingRequestsShareOneRefresh()
{
    ManualClock clock;
    Clock::install(&clock);
    const qint64 now = clock.nowMs() / 1000;
    // Five seconds are within the 60-second limit, so either request would need a renewal by
    // itself, without force.
    f.account->user(7)->tokenAliDrive = JsonHelper::dump(aliToken(now + 5).toJson());
    QVERIFY(f.signInAlice());
    HeldDriveRefresh held;
    held.ali = aliToken(now + 7200, QStringLiteral("new-access"));
    // The store keeps a plain pointer to the port. held is a local object, so the fixture's own
    // port is put back before the function ends.
    f.store->ports.drives = &held;

    // A QCoro task starts running when it is called. The first request is already waiting in the
    // renewal when the second arrives, and the second has to join it.
    auto first = f.store->getAliDriveAuthorization(false);
    auto second = f.store->getAliDriveAuthorization(false);
    QCOMPARE(held.asked, QStringList{"refresh-1"});
    // Exactly the one second the held renewal sleeps. Until this line neither request can finish.
    clock.advance(1000);
    QCOMPARE(QCoro::waitFor(std::move(first)), std::optional<QString>("Bearer new-access"));
    QCOMPARE(QCoro::waitFor(std::move(second)), std::optional<QString>("Bearer new-access"));
    // the rotated refresh token was used once
    QCOMPARE(held.asked, QStringList{"refresh-1"});
    f.store->ports.drives = &f.drives;
    Clock::install(nullptr);
}

void UserAccountTest::tokenStoresAndFailedRefresh()
{
    ManualClock clock;
    Clock::install(&clock);
    const qint64 now = clock.nowMs() / 1000;
    BaiduPanToken_c baidu;
    baidu.accessToken = QStringLiteral("baidu-old");
    baidu.reflushToken = QStringLiteral("baidu-refresh");
    // Already expired by one second, so both calls below try to renew it.
    baidu.expires = now - 1;
    f.account->user(7)->tokenBaiduPan = JsonHelper::dump(baidu.toJson());
    QVERIFY(f.signInAlice());

    // no new token: none, the stored one stays
    QCOMPARE(QCoro::waitFor(f.store->getBaiduPanAuthorization()), std::nullopt);
    // A renewal without an answer must not wipe the stored token, nor post anything to the
    // account, or a later attempt would have no refresh text to use.
    QCOMPARE(f.store->user().baiduPanToken->accessToken, QStringLiteral("baidu-old"));
    QCOMPARE(f.http->count(QStringLiteral("/api/user/set/token_baiduPan")), 0);
    baidu.accessToken = QStringLiteral("baidu-new");
    baidu.expires = now + 3600;
    f.drives.baidu = baidu;
    // The same call succeeds once the port has an answer. Unlike the AliDrive authorization, the
    // result is the bare access token without a type in front.
    QCOMPARE(QCoro::waitFor(f.store->getBaiduPanAuthorization()), std::optional<QString>("baidu-new"));
    Clock::install(nullptr);

    // unbinding posts an empty value, and the user no longer carries the token
    QVERIFY(!f.store->biliCookieStr());
    BiliToken_c bili;
    bili.token = QStringLiteral("bili-refresh");
    // Parsed as a Set-Cookie text. Path is an attribute and not part of the pair, so the cookie
    // string expected below is only "SESSDATA=abc".
    bili.cookies = QNetworkCookie::parseCookies("SESSDATA=abc; Path=/");
    QVERIFY(QCoro::waitFor(f.store->post_setBiliToken(bili)));
    QCOMPARE(f.store->biliCookieStr(), std::optional<QString>("SESSDATA=abc"));
    QVERIFY(QCoro::waitFor(f.store->post_setBiliToken(std::nullopt)));
    // The first post bound the token, so the last one is the unbinding.
    const FakeRequest unbind = f.http->requestsTo(QStringLiteral("/api/user/set/token_bili")).constLast();
    // queryItemValue gives an empty text for a missing item too. Only this check shows that the
    // field was really sent.
    QVERIFY(unbind.form().hasQueryItem(QStringLiteral("token_bili")));
    QCOMPARE(unbind.form().queryItemValue(QStringLiteral("token_bili")), QString());
    QVERIFY(!f.store->user().biliToken);
    QVERIFY(!f.store->biliCookieStr());

    // no binding at all
    QVERIFY(QCoro::waitFor(f.store->post_setAliDriveToken(std::nullopt)));
    // Forcing a renewal makes no difference when there is no token to renew.
    QCOMPARE(QCoro::waitFor(f.store->getAliDriveAuthorization(true)), std::nullopt);
}

// The class with Q_OBJECT stands in a source file, so the moc output has to be included after it.
WVN_TEST_MAIN(UserAccountTest)
#include "user_account_test.moc"
