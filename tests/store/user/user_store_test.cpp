// test-label: user
#include "quillon/util/setting_keys/user.h"
#include "support/user_fixture.h"

#include "quillon/manager/popup.h"
#include "quillon/util/logger.h"

#include <QFile>
#include <QSignalSpy>

namespace {

// Reads the stored sign-in row afresh on each call, so tests see what was really saved and not
// what the store holds in memory. A missing row gives an empty entity.
UserPrivateEntity_c savedSignIn()
{
    const auto text = UserFixture::row(WvnSettingKey::UserPrivate);
    return text ? UserPrivateEntity_c::fromJsonStr(*text) : UserPrivateEntity_c();
}

// The code inside the reply's envelope, such as 2000 or 4000. The result is dereferenced directly,
// so use it only for replies that carry an envelope.
int codeOf(const MyNetResp &resp)
{
    return MyResponse_c::fromResp(resp)->code;
}

} // namespace

// Follows a user's session through UserStore: signing in, renewing a lapsed session, signing out,
// starting up and storing it. Requests go through the shared WvnNetManager_c to a fake service,
// whose counters and issued tokens show what was sent. Memory, the database rows and the client's
// token are checked side by side, because they must change together.
class UserStoreTest : public QObject {
    Q_OBJECT
    UserFixture f;

private slots:
    void initTestCase() { QVERIFY(UserFixture::openDatabase()); }
    void cleanupTestCase() { WvnDataBase::closeForTests(); }
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void signInSendsSaltedDigestForTheFirstIdentity_data();
    void signInSendsSaltedDigestForTheFirstIdentity();
    void refusedSignInKeepsTheStoredPassword();
    void anotherAccountDropsTheOldCookieAndRecord();
    void concurrent4000sShareOneSilentSignInAndReplayOnce();
    void rejectedCookieIsNotFollowedByThePassword();
    void withoutCookieTheKeptPasswordSignsInQuietly();
    void signOutKeepsOnlyUidAndName();
    void cookieArrivingAfterSignOutIsDropped();
    void startUpRestoresTheStoredSession_data();
    void startUpRestoresTheStoredSession();
    void userInformationKeepsThePasswordAndFallsBackOnlyWithoutReply();
    void credentialsAreNeverInClearOnDiskOrInTheLog();
};

void UserStoreTest::signInSendsSaltedDigestForTheFirstIdentity_data()
{
    QTest::addColumn<std::optional<qint64>>("uid");
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<std::optional<QString>>("email");
    QTest::addColumn<QString>("key"); // the identity sent; empty: nothing is sent
    // The identities are tried in the order uid, name, e-mail, and only the first usable one is
    // sent. Here uid 7 wins although the name and the e-mail belong to others. A uid of 0 or -1
    // and an empty text do not count as identities.
    QTest::newRow("uid first") << std::optional<qint64>(7) << std::optional<QString>("bob")
                               << std::optional<QString>("x@y.z") << "uid";
    QTest::newRow("uid 0: the name") << std::optional<qint64>(0) << std::optional<QString>("alice")
                                     << std::optional<QString>("bob@mail.test") << "name";
    QTest::newRow("empty name: the e-mail") << std::optional<qint64>() << std::optional<QString>("")
                                            << std::optional<QString>("alice@mail.test") << "email";
    QTest::newRow("no identity") << std::optional<qint64>(-1) << std::optional<QString>()
                                 << std::optional<QString>("") << "";
}

void UserStoreTest::signInSendsSaltedDigestForTheFirstIdentity()
{
    QFETCH(std::optional<qint64>, uid);
    QFETCH(std::optional<QString>, name);
    QFETCH(std::optional<QString>, email);
    QFETCH(QString, key);

    const bool ok = QCoro::waitFor(f.store->signIn(UserFixture::alicePw, uid, name, email));
    // A row with an empty key expects the sign-in to fail and, as the next check shows, to fail
    // without any request.
    QCOMPARE(ok, !key.isEmpty());
    if (key.isEmpty()) {
        QVERIFY(f.http->requests().isEmpty());
        return;
    }
    // the token is in the client when signIn returns
    QVERIFY(f.jwt().startsWith(QStringLiteral("jwt-7-")));
    const auto salt = f.http->requestsTo(QStringLiteral("/api/user/login/passwd_solt"));
    QCOMPARE(salt.size(), 1);
    // Exactly one query item: the other identities must not go along, even when they were given.
    QCOMPARE(salt[0].query.queryItems().size(), 1);
    QCOMPARE(salt[0].query.queryItems().first().first, key);

    const auto signin = f.http->requestsTo(QStringLiteral("/api/user/login/signin"));
    QCOMPARE(signin.size(), 1);
    // Decoded in full, so that characters escaped in the form compare as plain text. The order
    // matters too: passwd comes first and the identity second.
    const auto fields = signin[0].form().queryItems(QUrl::FullyDecoded);
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields[0].first, QStringLiteral("passwd"));
    QCOMPARE(fields[1].first, key);
    const QString digest = fields[0].second;
    QCOMPARE(digest, FakeAccountService::digest(UserFixture::alicePw, f.account->user(7)->salt));
    // 128 hexadecimal digits stand for 64 bytes.
    QCOMPARE(digest.size(), 128);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{128}$")).match(digest).hasMatch());
    // signIn returns before its follow-up requests are done, so the test settles first and the
    // scan below covers those too.
    QVERIFY(f.settle(1));
    // the plain password never left the program
    for (const FakeRequest &r : f.http->requests()) {
        QVERIFY2(!r.body.contains(UserFixture::alicePw.toUtf8()), r.path.toUtf8());
        QVERIFY(!r.target.contains(UserFixture::alicePw));
    }
    // The plain password is kept locally, in memory and in the saved row, because a quiet sign-in
    // without a cookie needs it later.
    QCOMPARE(f.store->user().passwd, UserFixture::alicePw);
    QCOMPARE(savedSignIn().passwd, UserFixture::alicePw);
}

void UserStoreTest::refusedSignInKeepsTheStoredPassword()
{
    // An empty password is refused before any request, even with a valid uid.
    QVERIFY(!QCoro::waitFor(f.store->signIn(QString(), 7)));
    QVERIFY(f.http->requests().isEmpty());

    QVERIFY(f.signInAlice());
    const QString token = f.jwt();
    // Tried while Alice is signed in. A refusal must leave the password, the saved row and the
    // token of the running session alone.
    QVERIFY(!QCoro::waitFor(f.store->signIn(QStringLiteral("wrong.password"), 7, std::nullopt, std::nullopt, false)));
    QCOMPARE(f.store->user().passwd, UserFixture::alicePw);
    QCOMPARE(savedSignIn().passwd, UserFixture::alicePw);
    QCOMPARE(f.jwt(), token);
    QVERIFY(f.store->isLogin());
}

void UserStoreTest::anotherAccountDropsTheOldCookieAndRecord()
{
    QVERIFY(f.signInAlice());
    QCOMPARE(f.store->user().email, QStringLiteral("alice@mail.test"));
    // Bob signs in on the same machine and his cookie request fails
    f.http->once(QStringLiteral("/api/user/login/set/auto_signin"), FakeReply::envelope(4011));
    // The refusal queued above answers the next request to that path, so it had to be queued after
    // Alice's sign-in and before Bob's.
    QVERIFY(QCoro::waitFor(f.store->signIn(UserFixture::bobPw, std::nullopt, QStringLiteral("bob"))));
    QCOMPARE(f.store->user().uid, 8);
    // Checked directly after signIn, before Bob's own information has arrived. An old e-mail here
    // would mean that the two records were mixed.
    QCOMPARE(f.store->user().email, QString()); // nothing of Alice's record stays
    QCOMPARE(f.store->user().passwd, UserFixture::bobPw);
    // One request was Alice's and the second is Bob's, which fails. Both waits are needed because
    // these requests run on after signIn has returned.
    QVERIFY(QTest::qWaitFor([&] { return f.http->count(QStringLiteral("/api/user/login/set/auto_signin")) == 2; }));
    QVERIFY(QTest::qWaitFor([&] { return f.store->user().email == QStringLiteral("bob@mail.test"); }));
    // Bob got no cookie of his own, so an empty row proves that Alice's was removed and not just
    // left unreplaced.
    QCOMPARE(UserFixture::row(WvnSettingKey::UserCookie), std::nullopt);

    // a lapsed session signs in again as Bob, never with Alice's cookie
    f.account->expireSessions();
    // The service no longer knows the session, so this request makes the client sign in again
    // before it gets its answer.
    const MyNetResp me = QCoro::waitFor(WvnNetManager_c::to().myGet(QStringLiteral("/api/me"), false));
    QCOMPARE(codeOf(me), 2000);
    QCOMPARE(MyResponse_c::fromResp(me)->data.get<qint64>(), 8);
    // No cookie is stored, so the renewal must go by Bob's kept password and not through the
    // cookie path.
    QCOMPARE(f.http->count(QStringLiteral("/api/user/login/auto_signin")), 0);
    QCOMPARE(f.store->user().uid, 8);
}

void UserStoreTest::concurrent4000sShareOneSilentSignInAndReplayOnce()
{
    QVERIFY(f.signInAlice());
    f.account->expireSessions();
    // Forgets the requests of the first sign-in, so the counts below start from zero.
    f.http->clearRequests();
    // The tasks start when they are called, so the three requests overlap before the first wait.
    // Each meets the lapsed session, but only one sign-in may follow.
    auto a = WvnNetManager_c::to().myGet(QStringLiteral("/api/me"), false);
    auto b = WvnNetManager_c::to().myGet(QStringLiteral("/api/me"), false);
    auto c = WvnNetManager_c::to().myGet(QStringLiteral("/api/me"), false);
    QCOMPARE(codeOf(QCoro::waitFor(a)), 2000);
    QCOMPARE(codeOf(QCoro::waitFor(b)), 2000);
    QCOMPARE(codeOf(QCoro::waitFor(c)), 2000);
    QCOMPARE(f.http->count(QStringLiteral("/api/user/login/auto_signin")), 1);
    QCOMPARE(f.http->count(QStringLiteral("/api/user/login/signin")), 0);
    const auto me = f.http->requestsTo(QStringLiteral("/api/me"));
    QCOMPARE(me.size(), 6); // each request and its one replay
    // The newest token issued is the one from the silent sign-in. A request that carries it must
    // be a replay, since the first attempts had the old one.
    const QByteArray fresh = f.account->issuedTokens().constLast().toUtf8();
    int replays = 0;
    for (const FakeRequest &r : me)
        replays += r.header("JwtUser") == fresh;
    // Of the six requests three carry the new token, so each was replayed once.
    QCOMPARE(replays, 3);
    QCOMPARE(f.jwt(), QString::fromUtf8(fresh));
}

void UserStoreTest::rejectedCookieIsNotFollowedByThePassword()
{
    QVERIFY(f.signInAlice());
    // Taken as a baseline after the first sign-in. An unchanged count later shows that no password
    // sign-in was even begun.
    const int salts = f.http->count(QStringLiteral("/api/user/login/passwd_solt"));
    // The cookie is still stored on this side, but the service now refuses it.
    f.account->rejectCookies = true;
    f.account->expireSessions();
    const MyNetResp me = QCoro::waitFor(WvnNetManager_c::to().myGet(QStringLiteral("/api/me"), false));
    // With no new session, the caller gets the original 4000 back.
    QCOMPARE(codeOf(me), 4000);
    QCOMPARE(f.http->count(QStringLiteral("/api/user/login/auto_signin")), 1);
    QCOMPARE(f.http->count(QStringLiteral("/api/user/login/passwd_solt")), salts);
    // The one sign-in counted here is Alice's first, at the start of the test.
    QCOMPARE(f.http->count(QStringLiteral("/api/user/login/signin")), 1);
    // a failed silent sign-in does not sign the user out
    QVERIFY(f.store->isLogin());
    QCOMPARE(f.store->user().passwd, UserFixture::alicePw);
}

void UserStoreTest::withoutCookieTheKeptPasswordSignsInQuietly()
{
    QVERIFY(f.signInAlice());
    // Removes only the cookie row. The kept password is then the one way left to renew the
    // session.
    QCoro::waitFor(WvnDataBase::singletion().removes({WvnSettingKey::UserCookie}));
    f.account->expireSessions();
    // Both spies start after the first sign-in, so whatever they record comes from the quiet one.
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    QSignalSpy welcome(f.store.get(), &UserStore::signInWelcome);
    f.calls->clear();
    const MyNetResp me = QCoro::waitFor(WvnNetManager_c::to().myGet(QStringLiteral("/api/me"), true));
    QCOMPARE(codeOf(me), 2000);
    // Alice's own sign-in and the quiet one that renewed the session.
    QCOMPARE(f.http->count(QStringLiteral("/api/user/login/signin")), 2);
    QVERIFY(f.settle(2));
    // Checked after settling, so a late toast or welcome from the second sign-in would be caught
    // as well.
    QCOMPARE(toasts.count(), 0);
    QCOMPARE(welcome.count(), 0);

    // signed out, nothing to sign in with: no request
    QCoro::waitFor(f.store->signOut_todo());
    f.http->clearRequests();
    // After signing out there is neither a cookie nor a password, so the call fails without asking
    // the service.
    QVERIFY(!QCoro::waitFor(f.store->flushSignIn()));
    QVERIFY(f.http->requests().isEmpty());
}

void UserStoreTest::signOutKeepsOnlyUidAndName()
{
    // Connected before the sign-in, since the welcome is emitted in the course of it.
    QSignalSpy welcome(f.store.get(), &UserStore::signInWelcome);
    QVERIFY(f.signInAlice());
    QCOMPARE(welcome.count(), 1);
    QCOMPARE(welcome.first().at(0).toString(), QStringLiteral("已登录"));
    QCOMPARE(welcome.first().at(1).toString(), QStringLiteral("alice"));
    // Shows that the row exists while signed in. Otherwise its absence after the sign-out would
    // prove nothing.
    QVERIFY(UserFixture::row(WvnSettingKey::UserData));
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);

    QCoro::waitFor(f.store->signOut());
    QVERIFY(!f.store->isLogin());
    // uid and name outlive the sign-out while the password and the e-mail go. isLogin() can
    // therefore not be judged by the uid alone.
    QCOMPARE(f.store->user().uid, 7);
    QCOMPARE(f.store->user().name, QStringLiteral("alice"));
    QCOMPARE(f.store->user().passwd, QString());
    QCOMPARE(f.store->user().email, QString());
    // The first two entries come from the sign-in. The sign-out then adds playlist, lyric and
    // webdav in this order.
    QCOMPARE(*f.calls, QStringList({"playlist.in", "webdav.in", "playlist.out", "lyric.out", "webdav.out"}));
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("已退出登录"));

    // The saved row may be written after signOut has returned, so the test waits for the token to
    // disappear before it reads the rest.
    QVERIFY(QTest::qWaitFor([] { return !savedSignIn().jwt.has_value(); }));
    const UserPrivateEntity_c saved = savedSignIn();
    QCOMPARE(saved.uid, 7);
    QCOMPARE(saved.name, QStringLiteral("alice"));
    QCOMPARE(saved.passwd, QString());
    QCOMPARE(UserFixture::row(WvnSettingKey::UserData), std::nullopt);
    QCOMPARE(UserFixture::row(WvnSettingKey::UserCookie), std::nullopt);

    QCOMPARE(f.jwt(), QString());
    QCoro::waitFor(WvnNetManager_c::to().myGet(QStringLiteral("/api/me"), false));
    const FakeRequest last = f.http->requests().constLast();
    // The header is still sent after the sign-out, but with an empty value, so no old token goes
    // out with later requests.
    QVERIFY(last.hasHeader("JwtUser"));
    QCOMPARE(last.header("JwtUser"), QByteArray());
}

void UserStoreTest::cookieArrivingAfterSignOutIsDropped()
{
    f.http->once(QStringLiteral("/api/user/login/set/auto_signin"),
                 FakeReply::envelope(2000, Json("wvn_auto=late; Path=/")).delayed(300));
    QVERIFY(QCoro::waitFor(f.store->signIn(UserFixture::alicePw, 7)));
    // signIn has returned, but the cookie reply is held back for 300 ms. The sign-out therefore
    // falls between the request and its answer.
    QCoro::waitFor(f.store->signOut_todo());
    QVERIFY(QTest::qWaitFor([&] { return f.http->count(QStringLiteral("/api/user/login/set/auto_signin")) == 1; }));
    // 500 ms outlast the 300 ms delay, so the late cookie has arrived by the time the rows are
    // read. Without this wait the check could pass too early.
    QTest::qWait(500);
    QCOMPARE(UserFixture::row(WvnSettingKey::UserCookie), std::nullopt);
    QVERIFY(!savedSignIn().jwt);
}

void UserStoreTest::startUpRestoresTheStoredSession_data()
{
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("email");   // the record's e-mail after start-up
    QTest::addColumn<QStringList>("paths"); // the requests made
    QTest::newRow("offline: cached row only") << true << true << "cached@mail.test" << QStringList();
    QTest::newRow("online: information from the service")
        << true << false << "alice@mail.test" << QStringList{"/api/user/get/info"};
    QTest::newRow("signed out before: stays out") << false << false << "" << QStringList();
}

void UserStoreTest::startUpRestoresTheStoredSession()
{
    QFETCH(bool, withToken);
    QFETCH(bool, offline);
    QFETCH(QString, email);
    QFETCH(QStringList, paths);

    // Opened directly on the fake service and not by a sign-in, so the list of requests stays
    // empty for the comparison below.
    const QString token = f.account->openSession(7);
    UserPrivateEntity_c saved;
    saved.uid = 7;
    saved.name = QStringLiteral("alice");
    // Without a token the row holds only uid and name, the same state that a sign-out leaves
    // behind.
    saved.passwd = withToken ? UserFixture::alicePw : QString();
    if (withToken)
        saved.jwt = token;
    UserFixture::putRow(WvnSettingKey::UserPrivate, JsonHelper::dump(saved.toJson()));
    UserDataEntity_c cached;
    cached.uid = 7;
    cached.name = QStringLiteral("alice");
    cached.email = QStringLiteral("cached@mail.test");
    // Written for the signed-out row as well. That row expects an empty e-mail, so cached data
    // must not be loaded without a stored token.
    UserFixture::putRow(WvnSettingKey::UserData, JsonHelper::dump(cached.toJson()));
    f.settings.offline = offline;

    // The rows and the offline setting have to be in place before this call, which reads them.
    QCoro::waitFor(f.store->initDo());
    QVERIFY(f.store->isLoaded());
    QCOMPARE(f.store->isLogin(), withToken);
    QCOMPARE(f.store->user().email, email);
    // The stored token is taken over as it is. Start-up does not fetch a new one.
    QCOMPARE(f.jwt(), withToken ? token : QString());
    QStringList made;
    for (const FakeRequest &r : f.http->requests())
        made << r.path;
    // Compares the whole list, so an unexpected sign-in or cookie request at start-up would fail
    // here.
    QCOMPARE(made, paths);
    if (withToken) {
        QCOMPARE(f.store->user().passwd, UserFixture::alicePw);
        QCOMPARE(*f.calls, QStringList({"playlist.in(init)", "webdav.in(init)"}));
    } else {
        // The saved row still names uid 7, but a user who had signed out is not loaded from it.
        QCOMPARE(f.store->user().uid, -1);
        QVERIFY(f.calls->isEmpty());
    }
}

void UserStoreTest::userInformationKeepsThePasswordAndFallsBackOnlyWithoutReply()
{
    QVERIFY(f.signInAlice());
    // a reply with another password does not replace the kept one
    Json info = Json::object();
    info["uid"] = 7;
    info["name"] = "alice";
    info["passwd"] = "other.password";
    info["motto"] = "new motto";
    // The reply differs from the kept record in two ways: the motto must be taken over and the
    // password must not.
    f.http->once(QStringLiteral("/api/user/get/info"), FakeReply::envelope(2000, info));
    QVERIFY(QCoro::waitFor(f.store->getUserInfo(MyLoadPlain_e::NetOrCache, false)));
    QCOMPARE(f.store->user().motto, QStringLiteral("new motto"));
    QCOMPARE(f.store->user().passwd, UserFixture::alicePw);
    // the cached row holds no password
    QVERIFY(!UserFixture::row(WvnSettingKey::UserData)->contains(UserFixture::alicePw));

    // no reply: the cached row; a refusal: no fallback
    f.http->once(QStringLiteral("/api/user/get/info"), FakeReply::close());
    // The connection closes without a reply, so the cached row is used and the call still
    // succeeds.
    QVERIFY(QCoro::waitFor(f.store->getUserInfo(MyLoadPlain_e::NetOrCache, false)));
    f.http->once(QStringLiteral("/api/user/get/info"), FakeReply::envelope(5000));
    // A reply with code 5000 is an answer, so the cache must not hide it and the call fails.
    QVERIFY(!QCoro::waitFor(f.store->getUserInfo(MyLoadPlain_e::NetOrCache, false)));
    QCOMPARE(f.store->user().passwd, UserFixture::alicePw);
}

void UserStoreTest::credentialsAreNeverInClearOnDiskOrInTheLog()
{
    // Captures from before the sign-in, because that is when the secrets pass through the program.
    LogCapture log;
    const QString aliAccess = QStringLiteral("ALI-ACCESS-SECRET-31415");
    f.account->user(7)->tokenAliDrive =
        QStringLiteral(R"({"type":"Bearer","accessToken":"%1","reflushToken":"ALI-REFRESH-27182","expires":1})")
            .arg(aliAccess);
    QVERIFY(f.signInAlice());
    // The drive token reached the user's record, so it is among the data that gets stored and is
    // worth searching for.
    QCOMPARE(f.store->user().alidriveToken->accessToken, aliAccess);

    const QString digest = FakeAccountService::digest(UserFixture::alicePw, f.account->user(7)->salt);
    const QString cookie = f.account->issuedCookies().constLast();
    // section drops the cookie's name and keeps what follows the first equals sign, because the
    // name alone is no secret.
    const QStringList secrets{UserFixture::alicePw, digest, cookie.section(u'=', 1), f.jwt(), aliAccess,
                              QStringLiteral("ALI-REFRESH-27182")};
    // every row reads back whole
    QCOMPARE(savedSignIn().passwd, UserFixture::alicePw);
    // Reading the values back proves that they were really stored. Not finding them on disk then
    // means they are not there in clear, rather than not saved at all.
    QCOMPARE(savedSignIn().jwt, f.jwt());
    QCOMPARE(UserFixture::row(WvnSettingKey::UserCookie), cookie);
    QVERIFY(UserFixture::row(WvnSettingKey::UserData)->contains(aliAccess));

    QByteArray disk;
    // SQLite may hold recent changes in the -wal file before they reach the main one, so both are
    // searched.
    for (const QString &path : {WvnDataBase::file(), WvnDataBase::file() + QStringLiteral("-wal")}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            disk += file.readAll();
    }
    // If neither file could be read, the search below would find nothing and pass without meaning.
    QVERIFY(disk.size() > 0);
    for (const QString &secret : secrets) {
        // An empty text is contained in any other, so a missing secret is reported here under its
        // own message.
        QVERIFY2(!secret.isEmpty(), "a secret to look for");
        // The failure message shows only the first six characters, so the test's own output does
        // not spell out the whole secret.
        QVERIFY2(!disk.contains(secret.toUtf8()), qPrintable(secret.left(6)));
        QVERIFY2(!log.containsText(secret), qPrintable(secret.left(6)));
    }
}

WVN_TEST_MAIN(UserStoreTest)
#include "user_store_test.moc"
