// test-label: net
#include "quillon/util/log_record.h"
#include "quillon/util/logger.h"
#include "support/test_support.h"

#include "fakes/fake_service.h"
#include "quillon/manager/popup.h"
#include "quillon/util/clock.h"
#include "quillon/util/net.h"

#include "platform/folders.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The user store's silent sign-in as a script: optionally waits, then sets a new token.
class ScriptedSignIn : public ISignInPort {
public:
    // Not owned. While this is null the port still answers with result but sets no token.
    // callsOutlivingTheirClient relies on that after it has destroyed the client.
    MyNet_c *net = nullptr;
    bool result = true;
    QString newToken = QStringLiteral("t2");
    // The wait goes through Clock::sleep, so with a ManualClock in place it ends when the test
    // advances the clock, not when real time passes.
    int delayMs = 0;
    int calls = 0;
    bool throws = false;

    QCoro::Task<bool> flushSignIn() override
    {
        // Counted before the throw and before the wait, so a failed or still pending attempt
        // counts too. callsOutlivingTheirClient polls this counter to learn that the sign-in has
        // begun.
        ++calls;
        if (throws)
            throw std::runtime_error("user store failed");
        if (delayMs > 0)
            co_await Clock::sleep(std::chrono::milliseconds(delayMs));
        // net is read after the wait, not before it, so a test may set it to null while the port
        // sleeps. The token is set before the result is returned, so a caller that sees true can
        // replay with the new one at once.
        if (result && net)
            net->setJwtUser(newToken);
        co_return result;
    }
};

// Lets what the fake wrote reach the client, which reads on a thread of its own.
void settle(const FakeService &fake)
{
    // QElapsedTimer runs on real time, independent of the test clock. The two-second bound keeps a
    // fake that is stuck in a write from hanging the test, and the caller's own checks then report
    // the failure.
    QElapsedTimer t;
    t.start();
    while (fake.writing() && t.elapsed() < 2000)
        QTest::qWait(1);
    // Even when the fake has finished writing, the bytes may still be on their way to the reading
    // thread. A short turn of the event loop gives them time to arrive.
    QTest::qWait(2);
}

// Takes the first argument of each recorded signal, in the order shown. Comparing the whole list
// therefore checks the number, the order and the wording of the toasts together.
QStringList toastTexts(const QSignalSpy &spy)
{
    QStringList out;
    for (const auto &args : spy)
        out.push_back(args.at(0).toString());
    return out;
}

} // namespace

// Each test function, and each data row, runs between init and cleanup, so it starts with its own
// fake server, a fresh client and a sign-in script at its defaults. The private slots are found by
// Qt Test through the meta-object, and a slot ending in _data supplies the rows for the slot of
// the same name.
class NetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> fake;
    // Talks to the fake, whose address it is given at construction. It is a pointer so that a test
    // can rebuild it with other options or destroy it in the middle of a call.
    std::unique_ptr<MyNet_c> net;
    // Registered by address in init. makeNet assigns a new value to it and does not replace the
    // object, so the registered pointer stays valid when a test calls makeNet again.
    ScriptedSignIn signIn;
    // The option sets are static members of MyNet_c and outlive a test, so their values are kept
    // here and put back in cleanup. Without that, a 300 ms receive window set by timeouts would
    // leak into later tests.
    MyNetOptions_c savedApi, savedPlain;

    void makeNet();

private slots:
    void init();
    void cleanup();

    void prefixRules_data();
    void prefixRules();
    void serviceHeadersWinOverTheCaller();
    void postBodies();
    void replyCodes_data();
    void replyCodes();
    void signInAgainOn4000_data();
    void signInAgainOn4000();
    void concurrent4000sShareOneSignIn();
    void aThrowingPortNeverReachesTheCaller();
    void cancelledRequest();
    void callsOutlivingTheirClient_data();
    void callsOutlivingTheirClient();
    void statusErrorWithHtmlBody();
    void timeouts_data();
    void timeouts();
    void plainClient();
    void unreachableServerSaidOnce();
    void oversizedTextReplies();
    void redirectProbe();
    void probeStopsAtTheFinalAddress();
    void credentialsStayWithTheirOrigin_data();
    void credentialsStayWithTheirOrigin();
    void download();
    void dripFeed_data();
    void dripFeed();
    void noCredentialInTheLogFiles();
    void urlHelpers_data();
    void urlHelpers();
};

// Builds the client and resets the sign-in script. Tests that change the static options call it
// again afterwards, so that the client under test is built with the new values in place.
void NetTest::makeNet()
{
    // The host, the web origin and the JSON text come back as the Host, Origin and ClientInfo
    // headers that serviceHeadersWinOverTheCaller checks. The fake's prefix goes in front of
    // relative paths, which is how a call to /api/a lands on the local server.
    net = std::make_unique<MyNet_c>(QStringLiteral("api.test"), QStringLiteral("https://web.test"), fake->prefix(),
                                    QStringLiteral("https://web.test/"), QStringLiteral("{\"name\":\"TavrinMusic\"}"));
    net->setJwtUser(QStringLiteral("t1"));
    // Puts the script back to its defaults, which clears the call count and also net. The pointer
    // to the new client must therefore be set after this assignment.
    signIn = ScriptedSignIn();
    signIn.net = net.get();
}

void NetTest::init()
{
    // Saved first, before the test body has a chance to change them.
    savedApi = MyNet_c::myDioOptions;
    savedPlain = MyNet_c::dioOptions;
    fake = std::make_unique<FakeService>();
    makeNet();
    // The port is static as well, so it has to be set for each test and taken away again in
    // cleanup.
    MyNet_c::setSignInPort(&signIn);
}

void NetTest::cleanup()
{
    // Taken down in the reverse order of init: the port is detached first, then the client goes
    // while its server still exists, then the server. Each step leaves nothing that points to an
    // object already destroyed.
    MyNet_c::setSignInPort(nullptr);
    net.reset();
    fake.reset();
    MyNet_c::myDioOptions = savedApi;
    MyNet_c::dioOptions = savedPlain;
}

void NetTest::prefixRules_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");        // "@" stands for the fake's base URL
    QTest::addColumn<QString>("prefixArg");   // empty: none; "@" as above
    QTest::addColumn<QString>("arrivesAt");   // normalized path at the fake; empty: nothing sent
    QTest::newRow("leading slash gets the prefix") << "GET" << "/api/a" << "" << "/api/a";
    QTest::newRow("leading dot gets the prefix") << "GET" << "./api/b" << "" << "/api/b";
    QTest::newRow("full URL unchanged") << "GET" << "@/api/c" << "" << "/api/c";
    // Without a leading slash or dot the path gets no prefix, and on its own it has no scheme or
    // host, so the expected outcome is an empty response and no request at the fake.
    QTest::newRow("other path unchanged, not a URL") << "GET" << "api/d" << "" << "";
    // This row and the next put the slash on different sides: "/v2/" with "api/e" and "/v3" with
    // "/api/f". Both must arrive with the two parts joined properly, as /v2/api/e and /v3/api/f.
    QTest::newRow("prefix argument before a bare path") << "GET" << "api/e" << "@/v2/" << "/v2/api/e";
    QTest::newRow("prefix argument before a slash path") << "GET" << "/api/f" << "@/v3" << "/v3/api/f";
    QTest::newRow("post: leading slash gets the prefix") << "POST" << "/api/g" << "" << "/api/g";
    QTest::newRow("post: full URL unchanged") << "POST" << "@/api/h" << "" << "/api/h";
}

void NetTest::prefixRules()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, prefixArg);
    QFETCH(QString, arrivesAt);
    path.replace(u'@', fake->baseUrl());
    prefixArg.replace(u'@', fake->baseUrl());
    // When nothing should arrive, a route no row asks for is registered. The proof is then the
    // request count of zero below, not a missing route.
    fake->on(arrivesAt.isEmpty() ? QStringLiteral("/none") : arrivesAt, FakeReply::envelope(2000));

    MyNetArgs args;
    // The value holds a space and an ampersand on purpose. An ampersand sent unescaped would end
    // the value early, and q would arrive as "a b".
    args.queryParameters(Json{{"q", "a b&c"}, {"n", 2}});
    if (!prefixArg.isEmpty())
        args.prefix(prefixArg);
    MyNetResp resp = QCoro::waitFor(method == "GET" ? net->myGet(path, false, args) : net->myPost(path, args));

    if (arrivesAt.isEmpty()) {
        QVERIFY(!resp);
        QCOMPARE(fake->requests().size(), 0);
        return;
    }
    QVERIFY(resp);
    QCOMPARE(MyResponse_c::fromResp(resp)->code, 2000);
    QCOMPARE(fake->requests().size(), 1);
    const FakeRequest &r = fake->requests().first();
    QCOMPARE(r.method, method.toLatin1());
    QCOMPARE(r.path, arrivesAt);
    // A query may carry a space as a plus sign or as %20, and QUrlQuery leaves the plus as it is.
    // Replacing it accepts both spellings, which is fine here because the value sent contains no
    // real plus.
    QCOMPARE(r.query.queryItemValue("q", QUrl::FullyDecoded).replace(u'+', u' '), QStringLiteral("a b&c"));
    QCOMPARE(r.query.queryItemValue("n"), QStringLiteral("2"));
}

void NetTest::serviceHeadersWinOverTheCaller()
{
    fake->on("/api/h", FakeReply::envelope(2000));
    // Four kinds of caller header in one call: a lower-case name for a header the caller may set,
    // two that the client must override, and one it does not know. Referer is the exception to the
    // rule in the test's name, since the caller's value is kept.
    MyHeaders mine{{"referer", "https://mine.test/"}, {"User-Agent", "Mozilla"}, {"JwtUser", "forged"}, {"X-Extra", "1"}};
    MyNetArgs args;
    args.header(mine);
    QVERIFY(QCoro::waitFor(net->myGet(QStringLiteral("/api/h"), true, args)));

    const FakeRequest r = fake->requests().last();
    QCOMPARE(r.header("Referer"), QByteArray("https://mine.test/"));
    QCOMPARE(r.header("Origin"), QByteArray("https://web.test"));
    QCOMPARE(r.header("Host"), QByteArray("api.test"));
    QCOMPARE(r.header("User-Agent"), QByteArray("TavrinMusic App"));
    QCOMPARE(r.header("JwtUser"), QByteArray("t1"));
    QCOMPARE(r.header("ClientInfo"), QByteArray("{\"name\":\"TavrinMusic\"}"));
    QCOMPARE(r.header("X-Extra"), QByteArray("1"));
    QVERIFY(!r.hasHeader("Cookie")); // the client keeps no cookie jar

    // signed out: the header is there and empty
    net->setJwtUser(QString());
    QVERIFY(QCoro::waitFor(net->myGet(QStringLiteral("/api/h"), true)));
    // Presence is checked apart from the value, so that a header sent empty is told apart from one
    // not sent at all.
    QVERIFY(fake->requests().last().hasHeader("JwtUser"));
    QCOMPARE(fake->requests().last().header("JwtUser"), QByteArray());
}

void NetTest::postBodies()
{
    fake->on("/api/p", FakeReply::envelope(2000));
    MyNetArgs form;
    form.data(Json{{"name", "晴天 a+b"}, {"n", 3}, {"ids", {1, 2}}});
    QVERIFY(QCoro::waitFor(net->myPost(QStringLiteral("/api/p"), form)));
    FakeRequest r = fake->requests().last();
    QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The expected text shows each encoding rule: UTF-8 bytes as percent escapes, a space as a
    // plus, a real plus as %2B, and an array as one pair for each element, so {1, 2} becomes
    // ids=1&ids=2.
    QCOMPARE(r.body, QByteArray("name=%E6%99%B4%E5%A4%A9+a%2Bb&n=3&ids=1&ids=2"));

    // JSON: the caller's headers are not sent
    MyNetArgs json;
    json.data(Json{{"b", 1.0}, {"a", "x"}}).header(MyHeaders{{"X-Extra", "1"}});
    QVERIFY(QCoro::waitFor(net->myPost_json(QStringLiteral("/api/p"), json)));
    r = fake->requests().last();
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    // The exact bytes matter: the keys keep the order in which they were given, "b" before "a",
    // and 1.0 keeps its decimal point instead of shrinking to 1.
    QCOMPARE(r.body, QByteArray("{\"b\":1.0,\"a\":\"x\"}"));
    QVERIFY(!r.hasHeader("X-Extra"));
    QCOMPARE(r.header("User-Agent"), QByteArray("TavrinMusic App"));
}

// Each row is one envelope code with what the user sees and what is logged. The columns are
// independent: 2777 counts as a success and is still logged, and a failure called with istip false
// is logged without a toast.
void NetTest::replyCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("istip");
    QTest::addColumn<bool>("ownTable");
    QTest::addColumn<QString>("toast"); // empty: none
    QTest::addColumn<bool>("logged");
    QTest::addColumn<bool>("success");
    QTest::newRow("2000: silent") << 2000 << "好" << true << false << "" << false << true;
    QTest::newRow("2777: tip shown and logged, still a success") << 2777 << "已收藏" << true << false << "已收藏" << true << true;
    QTest::newRow("2777 without tip: nothing to show") << 2777 << "" << true << false << "" << true << true;
    // The client has its own wording for 4011, and that wins over the tip "bad" sent by the
    // service. The next rows show the order for a code it has no wording for: the service's tip
    // first, then a general text.
    QTest::newRow("listed code ignores the tip") << 4011 << "bad" << true << false << "请求参数错误" << true << false;
    QTest::newRow("unlisted code shows the tip") << 9999 << "服务说" << true << false << "服务说" << true << false;
    QTest::newRow("unlisted code without tip") << 9999 << "" << true << false << "未知网络错误" << true << false;
    QTest::newRow("own table first") << 4010 << "" << true << true << "缺少验证信息" << true << false;
    // The caller's table holds just 4010, so 4014 falls through to the shared table. A caller's
    // table adds to the shared one and does not replace it.
    QTest::newRow("own table misses, shared table") << 4014 << "" << true << true << "已被封禁" << true << false;
    QTest::newRow("no toast when not asked") << 4011 << "" << false << false << "" << true << false;
}

void NetTest::replyCodes()
{
    QFETCH(int, code);
    QFETCH(QString, tip);
    QFETCH(bool, istip);
    QFETCH(bool, ownTable);
    QFETCH(QString, toast);
    QFETCH(bool, logged);
    QFETCH(bool, success);
    // The data is an empty array, which is why a logged failure is expected to show "[]" in its
    // middle field. For 4011 with the tip "bad" the whole text is "4011; []; bad".
    fake->on("/api/c", FakeReply::envelope(code, Json::array(), tip));
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    LogCapture logs;

    MyNetArgs args;
    if (ownTable)
        args.errTipObj(MyErrTipStr_c{{4010, QStringLiteral("缺少验证信息")}});
    MyNetResp resp = QCoro::waitFor(net->myGet(QStringLiteral("/api/c"), istip, args));

    QVERIFY(resp);
    QCOMPARE(MyResponse_c::fromResp(resp)->isSuccess(), success);
    QCOMPARE(toastTexts(toasts), toast.isEmpty() ? QStringList() : QStringList{toast});
    // A record is looked for in both directions: exactly one when the row says logged, and none
    // for 2000, so a quiet success that began to log would fail here.
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("网络请求失败")), logged ? 1 : 0);
    if (logged) {
        const auto &rec = logs.records.last();
        QCOMPARE(rec.loggerName, QStringLiteral("MyNet_c"));
        // a success's data may be a session: only its code and tip are logged
        QCOMPARE(rec.content.msg->first(), QStringLiteral("%1; %2; %3").arg(code).arg(success ? "***" : "[]", tip));
        // The second message entry is itself JSON text that describes the request, so it is parsed
        // before its fields are compared.
        const Json where = JsonHelper::parse(rec.content.msg->at(1));
        // The double slash is expected: the logged address is the prefix and the path joined as
        // they are. The fake matches on a normalized path, which is why the route "/api/c" still
        // answers.
        QCOMPARE(where["uri"].get<QString>(), fake->baseUrl() + "//api/c");
        QVERIFY(where["headers"].get<QString>().contains("content-type: application/json", Qt::CaseInsensitive));
    }
}

// requests is the number of arrivals at /api/me and signIns the number of times the port was
// asked. Together they show that one call leads to at most one sign-in and one replay, whatever
// the replay brings back.
void NetTest::signInAgainOn4000_data()
{
    QTest::addColumn<bool>("viaPost");
    QTest::addColumn<bool>("doFlushJwt");
    QTest::addColumn<bool>("signInWorks");
    QTest::addColumn<bool>("serviceTakesNewToken");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("signIns");
    QTest::addColumn<bool>("success");
    QTest::newRow("replayed once with the new token") << false << true << true << true << 2 << 1 << true;
    QTest::newRow("post replayed too") << true << true << true << true << 2 << 1 << true;
    QTest::newRow("doFlushJwt false: not replayed") << true << false << true << true << 1 << 0 << false;
    // The service refuses the new token as well. The second 4000 must be handed to the caller,
    // otherwise call and sign-in would go round without end.
    QTest::newRow("replay answers 4000: not replayed again") << false << true << true << false << 2 << 1 << false;
    QTest::newRow("re-sign-in fails: no replay") << false << true << false << true << 1 << 1 << false;
}

void NetTest::signInAgainOn4000()
{
    QFETCH(bool, viaPost);
    QFETCH(bool, doFlushJwt);
    QFETCH(bool, signInWorks);
    QFETCH(bool, serviceTakesNewToken);
    QFETCH(int, requests);
    QFETCH(int, signIns);
    QFETCH(bool, success);
    // The answer depends on the token alone: t1 from makeNet gets 4000, and t2, which the script
    // sets, gets 2000 when the row allows it. The fake needs no state to tell a first request from
    // a replay.
    fake->on("/api/me", [serviceTakesNewToken](const FakeRequest &r) {
        const bool ok = serviceTakesNewToken && r.header("JwtUser") == "t2";
        return ok ? FakeReply::envelope(2000, Json{{"uid", 7}}) : FakeReply::envelope(4000, Json::object(), "请登录");
    });
    signIn.result = signInWorks;
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);

    MyNetArgs args;
    // The body gives the replay something to lose. The comparison of the two bodies further down
    // shows that a POST is sent again with its form intact.
    args.doFlushJwt(doFlushJwt).data(Json{{"a", 1}});
    MyNetResp resp = QCoro::waitFor(viaPost ? net->myPost(QStringLiteral("/api/me"), args)
                                            : net->myGet(QStringLiteral("/api/me"), true, args));

    QVERIFY(resp);
    QCOMPARE(fake->count("/api/me"), requests);
    QCOMPARE(signIn.calls, signIns);
    QCOMPARE(MyResponse_c::fromResp(resp)->isSuccess(), success);
    // The toast expected is the client's own text for 4000, "请登录账号", not the shorter tip "请登录"
    // that the fake sends. It appears once even when there were two 4000 replies, and not at all
    // when the replay succeeds.
    QCOMPARE(toastTexts(toasts), success ? QStringList() : QStringList{QStringLiteral("请登录账号")});
    // A replay must differ from the first request in its token and in nothing else that is checked
    // here.
    if (requests == 2) {
        const auto seen = fake->requestsTo("/api/me");
        QCOMPARE(seen[0].header("JwtUser"), QByteArray("t1"));
        QCOMPARE(seen[1].header("JwtUser"), QByteArray("t2"));
        QCOMPARE(seen[1].method, seen[0].method);
        QCOMPARE(seen[1].body, seen[0].body);
    }
}

void NetTest::concurrent4000sShareOneSignIn()
{
    fake->on("/api/a", [](const FakeRequest &r) {
        return FakeReply::envelope(r.header("JwtUser") == "t2" ? 2000 : 4000, Json("a"));
    });
    // the second 4000 arrives while the first re-sign-in is still under way
    fake->once("/api/b", FakeReply::envelope(4000).delayed(50));
    fake->on("/api/b", [](const FakeRequest &r) {
        return FakeReply::envelope(r.header("JwtUser") == "t2" ? 2000 : 4000, Json("b"));
    });
    // Long enough to cover the delayed reply: /api/a gets its 4000 at once and starts the sign-in,
    // /api/b gets its own after about 50 ms, and the sign-in ends only after 400 ms. The second
    // call must join the first one's sign-in.
    signIn.delayMs = 400;

    // A QCoro task starts running when it is created, so both requests are under way before either
    // is waited for. Waiting for a before creating b would remove the overlap this test is about.
    auto a = net->myGet(QStringLiteral("/api/a"), true);
    auto b = net->myGet(QStringLiteral("/api/b"), true);
    MyNetResp ra = QCoro::waitFor(a);
    MyNetResp rb = QCoro::waitFor(b);

    QCOMPARE(signIn.calls, 1);
    // Both calls resume from one shared sign-in, so the data is checked to make sure that each
    // gets the reply to its own request.
    QVERIFY(MyResponse_c::fromResp(ra)->data == Json("a"));
    QVERIFY(MyResponse_c::fromResp(rb)->data == Json("b"));
    QCOMPARE(fake->count("/api/a"), 2);
    QCOMPARE(fake->count("/api/b"), 2);
    QCOMPARE(fake->requestsTo("/api/b").last().header("JwtUser"), QByteArray("t2"));

    // a 4000 to a request sent with the old token after the sign-in ended: replayed, no new sign-in
    fake->once("/api/b", FakeReply::envelope(4000).delayed(1200));
    // Goes back to the old token so that the next two requests both leave with t1. The reply to
    // /api/a starts a new sign-in that takes 400 ms, and the 4000 to /api/b comes after 1200 ms,
    // when t2 is already set.
    net->setJwtUser(QStringLiteral("t1"));
    auto c = net->myGet(QStringLiteral("/api/b"), true);
    auto d = net->myGet(QStringLiteral("/api/a"), true);
    QVERIFY(QCoro::waitFor(d));
    QCOMPARE(signIn.calls, 2);
    QCOMPARE(MyResponse_c::fromResp(QCoro::waitFor(c))->code, 2000);
    // Still two: the late 4000 belonged to t1 while the client already held t2, so a replay with
    // the current token was enough.
    QCOMPARE(signIn.calls, 2);
}

void NetTest::aThrowingPortNeverReachesTheCaller()
{
    fake->on("/api/me", FakeReply::envelope(4000));
    signIn.throws = true;
    LogCapture logs;
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    // counts as a failed sign-in, and leaves none pending for the next 4000
    for (int i = 1; i <= 2; ++i) {
        // QCoro::waitFor rethrows what a task throws, so an exception that escaped the client
        // would end the test here. The caller gets the original 4000 reply instead, as it does
        // after an ordinary failed sign-in.
        MyNetResp resp = QCoro::waitFor(net->myGet(QStringLiteral("/api/me"), true));
        QVERIFY(resp);
        QCOMPARE(MyResponse_c::fromResp(resp)->code, 4000);
        // The count must grow on each pass. If the first exception left the shared sign-in marked
        // as pending, the second call would wait for it or skip its own.
        QCOMPARE(signIn.calls, i);
    }
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("flushSignIn")), 2);
    QVERIFY(logs.records.first().content.msg->first().contains("user store failed"));
    QCOMPARE(toastTexts(toasts), (QStringList{QStringLiteral("请登录账号"), QStringLiteral("请登录账号")}));
}

void NetTest::cancelledRequest()
{
    fake->on("/api/slow", FakeReply::silent());
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    LogCapture logs;
    MyCancelToken token;
    // Cancels as soon as the fake reports a request, so the call is known to be in flight, waiting
    // for a reply that will not come.
    connect(fake.get(), &FakeService::received, this, [&token] { token.cancel(); });

    MyNetArgs args;
    args.cancelToken(token);
    MyNetResp resp = QCoro::waitFor(net->myPost(QStringLiteral("/api/slow"), args));
    QVERIFY(!resp);
    QCOMPARE(fake->count("/api/slow"), 1);
    QCOMPARE(toastTexts(toasts), QStringList{QStringLiteral("请求取消")});
    // Cancelling is the caller's wish, not a fault, so the user gets a toast but the log stays
    // empty. The count covers records of every level and prefix.
    QCOMPARE(logs.records.size(), 0);

    // a token cancelled before the call: nothing goes out
    resp = QCoro::waitFor(net->myPost(QStringLiteral("/api/slow"), args));
    QVERIFY(!resp);
    // The same arguments carry the token that is already cancelled. The count stays at the one
    // request from before, yet the call still ends with an empty response and its own toast.
    QCOMPARE(fake->count("/api/slow"), 1);
    QCOMPARE(toasts.size(), 2);
    QCOMPARE(logs.records.size(), 0);
}

// The three points at which a call can be suspended when its client goes. Each resumes from a
// different source: a network reply, the sign-in port, and a second request made for a redirect.
void NetTest::callsOutlivingTheirClient_data()
{
    QTest::addColumn<QString>("at");
    QTest::newRow("waiting for the reply") << "reply";
    QTest::newRow("waiting for the re-sign-in") << "sign-in";
    QTest::newRow("on the next hop of a redirect") << "redirect";
}

// The client goes away while a call waits: the call completes with nothing, at once,
// and no step of it touches the client again.
void NetTest::callsOutlivingTheirClient()
{
    QFETCH(QString, at);
    ManualClock clock; // no timeout ends the wait here
    fake->on("/api/slow", FakeReply::silent());
    fake->on("/api/me", FakeReply::envelope(4000));
    fake->on("/r", FakeReply::redirect(fake->url("/api/slow")));
    signIn.delayMs = 1000;
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    LogCapture logs;
    // Starts out as a real object, so the check for an empty response at the end proves that the
    // call assigned one.
    MyNetResp resp = std::make_shared<MyNetResponse_c>();
    bool done = false;
    // The coroutine reaches its locals through the captures of this lambda object, so the lambda
    // is given a name that outlives the task. Called as a temporary, it would be gone at the first
    // suspension.
    auto run = [&]() -> QCoro::Task<> {
        if (at == "redirect")
            resp = co_await net->get(fake->url("/r"));
        else
            resp = co_await net->myGet(at == "reply" ? QStringLiteral("/api/slow") : QStringLiteral("/api/me"), true);
        done = true;
    };
    QCoro::Task<> task = run();
    // Waits until the call has reached the point named by the row. For the redirect this means
    // that /r has been answered and the request for /api/slow has arrived.
    if (at == "sign-in")
        QTRY_COMPARE_WITH_TIMEOUT(signIn.calls, 1, 10000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(fake->count("/api/slow"), 1, 10000);
    QVERIFY(!done);

    net.reset();
    // Must come before the clock moves: the port is still asleep and would otherwise call
    // setJwtUser on the destroyed client when it wakes.
    signIn.net = nullptr;
    if (at == "sign-in")
        clock.advance(1000); // the port answers after the client went
    // For the reply and redirect rows no event loop has run since the client was destroyed, so the
    // call must have completed inside the reset itself.
    QVERIFY(done);
    QVERIFY(!resp);
    QCOMPARE(toasts.size(), 0);
    QCOMPARE(logs.records.size(), 0);
    // One request in the sign-in row means the port's success, which came after the client had
    // gone, led to no replay.
    QCOMPARE(fake->count("/api/me"), at == "sign-in" ? 1 : 0);
}

void NetTest::statusErrorWithHtmlBody()
{
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    LogCapture logs;
    // No route is registered for this path, so the fake answers with its own 404 page. The call
    // completes with that response, unlike a transport failure, which gives an empty one.
    MyNetResp resp = QCoro::waitFor(net->myGet(QStringLiteral("/api/missing"), true));

    QVERIFY(resp);
    QCOMPARE(resp->statusCode, 404);
    QVERIFY(resp->text() && resp->text()->contains("404 Not Found"));
    QCOMPARE(toastTexts(toasts), QStringList{QStringLiteral("请求不存在")});
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("网络请求错误")), 1);
    QVERIFY(logs.records.last().content.msg->first().contains("404"));

    const auto env = MyResponse_c::fromResp(resp);
    // The body is HTML, so it cannot be parsed as an envelope. Instead of failing, the conversion
    // yields one with code -1, which counts as an external failure.
    QCOMPARE(env->code, -1);
    QVERIFY(env->isFaild_external());
    // The same object is returned again, so repeated calls cost no second parse and, as the next
    // check shows, no second log record.
    QCOMPARE(MyResponse_c::fromResp(resp).get(), env.get()); // parsed once
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("Json解析错误")), 1);

    // an own table without 404 falls back to the shared one
    MyNetArgs args;
    args.errTipObj(MyErrTipStr_c{{4010, QStringLiteral("x")}});
    QVERIFY(QCoro::waitFor(net->myGet(QStringLiteral("/api/missing"), true, args)));
    QCOMPARE(toastTexts(toasts).last(), QStringLiteral("请求不存在"));
}

void NetTest::timeouts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("toast");
    QTest::newRow("connect") << "connect" << "网络连接超时";
    QTest::newRow("receive before the first byte") << "receive" << "网络接收超时";
    QTest::newRow("receive stalls mid-body") << "stall" << "网络接收超时";
    QTest::newRow("receive after a posted body") << "post" << "网络接收超时";
    QTest::newRow("send stalls: the peer reads nothing") << "send" << "网络请求超时";
}

void NetTest::timeouts()
{
    QFETCH(QString, kind);
    QFETCH(QString, toast);
    // The windows differ so that the moment of failure tells which one ended the call: 1000 ms for
    // connecting, 300 ms for receiving. The send option is set far beyond both, so a send failure
    // at 300 ms can only come from the value passed to put.
    MyNet_c::myDioOptions.connectTimeoutMs = 1000;
    MyNet_c::myDioOptions.receiveTimeoutMs = 300;
    MyNet_c::myDioOptions.sendTimeoutMs = 10000;
    makeNet();
    ManualClock clock;
    fake->on("/api/slow", FakeReply::silent());
    FakeReply stall = FakeReply::bytes(QByteArray(4096, 'x'));
    // Sends 100 of the 4096 bytes and then stops, so the receive window has to work after the
    // reply has begun and not just while waiting for its first byte.
    stall.stallAfter = 100;
    fake->on("/api/stall", stall);
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    LogCapture logs;

    // Used by the rows that go through myGet. The send and post rows choose their addresses inside
    // the coroutine below.
    const QString path = kind == "connect" ? fake->silentUrl() + "/api/x"
                         : kind == "receive" ? QStringLiteral("/api/slow") : QStringLiteral("/api/stall");
    QByteArray big;
    QBuffer body(&big);
    if (kind == "send") {
        big.fill('b', 64 << 20); // more than the socket buffers take
        body.open(QIODevice::ReadOnly);
    }
    qint64 sent = 0;
    MyNetResp resp;
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        MyNetArgs form;
        form.data(Json{{"a", QString(3000, u'x')}});
        const QString up = fake->silentUrl("http") + "/up";
        const MyProgressFn progress = [&sent](qint64 d, qint64) { sent = d; };
        if (kind == "send")
            resp = co_await net->put(up, QStringLiteral("audio/flac"), &body, progress, 300ms);
        else if (kind == "post")
            resp = co_await net->myPost(QStringLiteral("/api/slow"), form);
        else
            resp = co_await net->myGet(path, true);
        done = true;
    };
    QCoro::Task<> task = run();
    // the test clock stands still until the request is as far as it gets
    if (kind == "send") {
        QTRY_VERIFY_WITH_TIMEOUT(sent > 0, 10000);
        // Waits until the progress count is unchanged over 100 ms of real time, which means the
        // socket buffers are full and the upload is truly stuck. Moving the clock earlier would
        // time an upload that is still making progress.
        for (qint64 last = -1; last != sent;) {
            last = sent;
            QTest::qWait(100);
        }
    } else if (kind != "connect") {
        // The connect row is left out, because a connection that is not established brings no
        // request to wait for.
        QTRY_COMPARE_WITH_TIMEOUT(fake->requests().size(), 1, 10000);
    }
    QTest::qWait(20);
    // The time on the test clock at which the call should fail: the connect window for that row
    // and 300 ms for the others.
    const qint64 due = kind == "connect" ? 1000 : 300;
    qint64 at = 0;
    // Moves in steps of 50 ms. With 300 due, the call must still be running at 50 to 250, and from
    // 300 on each step waits in real time for the failure to come through. The bound of 3000 ends
    // the loop if it does not.
    while (!done && at < 3000) {
        clock.advance(50);
        at += 50;
        if (at < due) {
            QTest::qWait(2);
            QVERIFY2(!done, qPrintable(QString::number(at)));
        } else {
            // from the due time on, the failure gets real time to arrive on a loaded machine
            QTest::qWaitFor([&] { return done; }, 5000);
        }
    }
    QVERIFY(done);
    // Allows four further steps after the due time, so a 300 ms window may be noticed at 500 at
    // the latest.
    QVERIFY2(at <= due + 200, qPrintable(QString::number(at)));
    QVERIFY(!resp);
    QCOMPARE(toastTexts(toasts), QStringList{toast});
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("网络请求错误")), 1);
}

void NetTest::plainClient()
{
    fake->on("/p", FakeReply::envelope(4011, Json::object(), "x"));
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);

    // no service headers, no reply check
    MyNetResp resp = QCoro::waitFor(net->get(fake->url("/p"), MyHeaders{{"Referer", "https://r.test/"}}));
    QVERIFY(resp);
    FakeRequest r = fake->requests().last();
    QCOMPARE(r.header("Referer"), QByteArray("https://r.test/"));
    QVERIFY(!r.hasHeader("JwtUser"));
    QVERIFY(!r.hasHeader("ClientInfo"));
    // Checks just that the service's own agent text is not used. What the plain client sends
    // instead is left open.
    QVERIFY(r.header("User-Agent") != "TavrinMusic App");
    QCOMPARE(toasts.size(), 0);

    MyNetArgs json;
    json.data(Json{{"k", "v"}});
    QVERIFY(QCoro::waitFor(net->post(fake->url("/p"), json)));
    r = fake->requests().last();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    // The body is compared as parsed JSON, so spacing in the text does not matter here, unlike in
    // postBodies, which fixes the exact bytes.
    QVERIFY(r.json() == Json({{"k", "v"}}));

    QByteArray payload(300000, 'z');
    QBuffer body(&payload);
    body.open(QIODevice::ReadOnly);
    qint64 lastSent = 0;
    auto progress = [&lastSent](qint64 done, qint64) { lastSent = done; };
    resp = QCoro::waitFor(net->put(fake->url("/p"), QStringLiteral("audio/mpeg"), &body, progress, 5s));
    QVERIFY(resp);
    r = fake->requests().last();
    QCOMPARE(r.method, QByteArray("PUT"));
    QCOMPARE(r.header("Content-Type"), QByteArray("audio/mpeg"));
    QCOMPARE(r.body, payload);
    // The last progress report must equal the full 300000 bytes. A caller that shows a progress
    // bar can rely on reaching the end.
    QCOMPARE(lastSent, payload.size());

    // a status error still completes with the response; the plain client toasts it
    fake->on("/p500", FakeReply::html(500, "oops"));
    resp = QCoro::waitFor(net->get(fake->url("/p500")));
    QVERIFY(resp);
    QCOMPARE(resp->statusCode, 500);
    // The list holds every toast since the start of the test, so this also shows that the earlier
    // get, post and put stayed silent, even with the 4011 envelope in their replies.
    QCOMPARE(toastTexts(toasts), QStringList{QStringLiteral("服务错误")});
    // a closed connection completes with nothing
    fake->on("/gone", FakeReply::close());
    QVERIFY(!QCoro::waitFor(net->get(fake->url("/gone"))));
    QCOMPARE(toastTexts(toasts).last(), QStringLiteral("未知网络错误"));
}

// A server that is not there: its requests say "无法连接服务器", once for those that
// fail together and again after the message has gone; a request made without asking
// the user says nothing. A connection cut mid-reply is not "unreachable".
void NetTest::unreachableServerSaidOnce()
{
    quint16 port = 0;
    {
        QTcpServer probe; // a port that was free a moment ago: nobody listens there
        // The system picks a free port, and the server closes when this block ends. A connection
        // to that port is then refused at once, with no need for a timeout.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(port);
    ManualClock clock;
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    // Starts both requests before waiting for either, one through the service call and one through
    // the plain client, so that they fail while the same message is showing.
    const auto both = [&] {
        auto a = net->myGet(closed + QStringLiteral("/api/a"), true);
        auto b = net->get(closed + QStringLiteral("/b"));
        QVERIFY(!QCoro::waitFor(a));
        QVERIFY(!QCoro::waitFor(b));
    };
    both();
    QCOMPARE(toastTexts(toasts), QStringList{MyNet_c::unreachableText});
    // One millisecond before the toast would end, a further failure must add nothing. After the
    // next single millisecond the message is gone, and the same failure shows it again.
    clock.advance(MyPopup::toastMs - 1);
    QVERIFY(!QCoro::waitFor(net->myGet(closed + QStringLiteral("/api/c"), true)));
    QCOMPARE(toasts.size(), 1);
    clock.advance(1);
    both();
    QCOMPARE(toastTexts(toasts), (QStringList{MyNet_c::unreachableText, MyNet_c::unreachableText}));
    // Lets the last toast run out first. Otherwise the silence of the next call could be explained
    // by the message still showing and not by its false argument.
    clock.advance(MyPopup::toastMs);
    QVERIFY(!QCoro::waitFor(net->myGet(closed + QStringLiteral("/api/quiet"), false)));
    QCOMPARE(toasts.size(), 2);
    fake->on("/api/cut", FakeReply::close());
    QVERIFY(!QCoro::waitFor(net->myGet(QStringLiteral("/api/cut"), true)));
    // Here the connection was made and then closed, so the general network text is expected and
    // not the one for an unreachable server.
    QCOMPARE(toastTexts(toasts).last(), QStringLiteral("未知网络错误"));
}

// A text or JSON reply is read whole: past the limit it fails and says why; bytes
// asked for as bytes are a file's and are not bounded here.
void NetTest::oversizedTextReplies()
{
    // The two quotes make this reply exactly two bytes longer than the limit. The second route
    // drops two bytes with mid(2) and lands exactly on the limit, so the pair tests both sides of
    // the boundary.
    const QByteArray big = "\"" + QByteArray(MyNet_c::maxTextReplyBytes, 'a') + "\"";
    fake->on("/big", FakeReply::bytes(big, "application/json"));
    fake->on("/fits", FakeReply::bytes(big.mid(2), "application/json"));
    LogCapture logs;
    QVERIFY(!QCoro::waitFor(net->get(fake->url("/big"))));
    QVERIFY(logs.containsText(QStringLiteral("the reply is larger than %1 bytes").arg(MyNet_c::maxTextReplyBytes)));
    const MyNetResp fits = QCoro::waitFor(net->get(fake->url("/fits")));
    // A reply of exactly the limit is accepted. Having lost its opening quote it is no longer
    // valid JSON, which does not matter because only its raw text is asked for.
    QVERIFY(fits && fits->text());
    MyNetArgs bytes;
    bytes.responseType(MyResponseType_e::bytes);
    const MyNetResp file = QCoro::waitFor(net->get(fake->url("/big"), MyHeaders(), bytes));
    QVERIFY(file && file->bytes());
    QCOMPARE(file->bytes()->size(), big.size());
}

void NetTest::redirectProbe()
{
    // A chain of three redirects that mixes full addresses, a relative one and several status
    // codes. /r0 sits in front of it, so starting there makes four.
    fake->on("/r1", FakeReply::redirect(fake->url("/r2")));
    fake->on("/r2", FakeReply::redirect("/r3", 301));
    fake->on("/r3", FakeReply::redirect(fake->url("/media.mp3"), 307));
    fake->on("/media.mp3", FakeReply::bytes(QByteArray(128, 'm'), "audio/mpeg"));
    fake->on("/r0", FakeReply::redirect(fake->url("/r1")));
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);

    QCOMPARE(QCoro::waitFor(net->handleHttpGetRedirect(fake->url("/r1"), MyHeaders{{"X-A", "1"}})),
             std::optional<QString>(fake->url("/media.mp3")));
    const FakeRequest last = fake->requests().last();
    // The probe asks for the first 128 bytes, since both ends of a byte range are included. The
    // range and the caller's header are read from the last request, so they must have survived all
    // three redirects.
    QCOMPARE(last.header("Range"), QByteArray("bytes=0-127"));
    QCOMPARE(last.header("X-A"), QByteArray("1"));

    // four redirects are one too many; a 404 at the end and a disabled probe give nothing
    QCOMPARE(QCoro::waitFor(net->handleHttpGetRedirect(fake->url("/r0"))), std::nullopt);
    QCOMPARE(QCoro::waitFor(net->handleHttpGetRedirect(fake->url("/nowhere"))), std::nullopt);
    const auto before = fake->requests().size();
    // With the last argument false the probe must not touch the network, which the unchanged
    // request count confirms.
    QCOMPARE(QCoro::waitFor(net->handleHttpGetRedirect(fake->url("/r1"), MyHeaders(), false)), std::nullopt);
    QCOMPARE(fake->requests().size(), before);
    // Neither the chain that was too long nor the 404 tells the user anything. A failed probe
    // shows itself to the caller alone, as an empty result.
    QCOMPARE(toasts.size(), 0);
}

void NetTest::probeStopsAtTheFinalAddress()
{
    ManualClock clock; // no timeout can end the probe: only the reply's head can
    // Eight mebibytes, of which the fake sends 65536 bytes and then stalls. A probe that waited
    // for the whole body would never finish.
    FakeReply big = FakeReply::bytes(QByteArray(8 << 20, 'm'), "audio/mpeg");
    big.stallAfter = 1 << 16; // ignores Range and would send the whole file, slowly
    fake->on("/big.mp3", big);
    fake->on("/r", FakeReply::redirect(fake->url("/big.mp3")));
    std::optional<QString> got;
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        got = co_await net->handleHttpGetRedirect(fake->url("/r"));
        done = true;
    };
    QCoro::Task<> task = run();
    // Polls in real time while the test clock stands still, so the only way to get done is to act
    // on the reply's head.
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(got, std::optional<QString>(fake->url("/big.mp3")));
}

void NetTest::credentialsStayWithTheirOrigin_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("target");
    // Gives twelve rows, each way of calling against each target, with names such as "get to
    // port".
    for (const char *call : {"myGet", "get", "download", "probe"})
        for (const char *target : {"home", "port", "host"})
            QTest::newRow(qPrintable(QStringLiteral("%1 to %2").arg(call, target))) << call << target;
}

// A redirect to another scheme, host or port takes no credential along.
void NetTest::credentialsStayWithTheirOrigin()
{
    QFETCH(QString, call);
    QFETCH(QString, target);
    // A second server on the same machine differs from the first in its port alone, which is
    // enough to make it another origin.
    FakeService other;
    // the same server under another name is another origin
    const QString byName = fake->baseUrl().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    // The server that takes the last two hops. For the host row it is the first server again,
    // reached as localhost, so only the name in the address changes.
    FakeService &end = target == "port" ? other : *fake;
    const QString endBase = target == "home" ? fake->baseUrl() : target == "port" ? other.baseUrl() : byName;
    fake->on("/start", FakeReply::redirect(endBase + "/hop"));
    end.on("/hop", FakeReply::redirect("/end", 307)); // and on within the new origin
    // myGet checks the envelope of its reply, so it needs one, while the other calls take any
    // bytes.
    end.on("/end", call == "myGet" ? FakeReply::envelope(2000) : FakeReply::bytes("done"));

    const MyHeaders creds{{"Authorization", "Bearer secret-a"}, {"Cookie", "sid=secret-c"},
                          {"X-Drive-Token", "secret-t"}, {"X-A", "1"}};
    MyNetArgs args;
    args.header(creds);
    const QString start = fake->url("/start");
    bool ok = false;
    if (call == "myGet")
        ok = bool(QCoro::waitFor(net->myGet(start, false, args)));
    else if (call == "get")
        ok = bool(QCoro::waitFor(net->get(start, creds)));
    else if (call == "download")
        ok = bool(QCoro::waitFor(net->download(start, Folders::temporary() + "/end.bin", nullptr, args)));
    else
        ok = QCoro::waitFor(net->handleHttpGetRedirect(start, creds)) == std::optional<QString>(endBase + "/end");
    QVERIFY(ok);

    const FakeRequest first = fake->requestsTo("/start").last();
    const FakeRequest last = end.requestsTo("/end").last();
    const bool home = target == "home";
    QList<QByteArray> names{"Authorization", "Cookie", "X-Drive-Token"};
    // The client adds this token itself, and to service calls only. It must be dropped on the way
    // to another origin just like the credentials the caller supplied.
    if (call == "myGet")
        names << "JwtUser";
    for (const QByteArray &name : names) {
        // The first request must carry the credential. Otherwise its absence at the end would
        // prove nothing.
        QVERIFY2(first.hasHeader(name), name.constData());
        // Read after two hops: the first may leave the origin and the second stays on the new one.
        // A credential removed at the first hop must therefore not come back at the second.
        QVERIFY2(last.hasHeader(name) == home, name.constData());
    }
    // An ordinary header travels to every target, so the client removes the named credentials and
    // not all the caller's headers.
    QCOMPARE(last.header("X-A"), QByteArray("1"));
    if (call == "myGet") // the service's Host goes only to the service
        QCOMPARE(last.header("Host"), home ? QByteArray("api.test") : QUrl(endBase).authority().toUtf8());
    if (call == "probe")
        QCOMPARE(last.header("Range"), QByteArray("bytes=0-127"));
}

void NetTest::download()
{
    QByteArray content;
    // The pattern repeats every 251 bytes, which shares no factor with the usual power-of-two
    // buffer sizes. A block that is lost, doubled or swapped then changes the content and fails
    // the comparison.
    for (int i = 0; i < 200000; ++i)
        content.append(char(i % 251));
    fake->on("/f.bin", FakeReply::bytes(content));
    FakeReply cut = FakeReply::bytes(content);
    // The connection ends after 50000 of 200000 bytes, so the client has already received data
    // when the transfer fails.
    cut.cutAfter = 50000;
    fake->on("/cut.bin", cut);
    // The test does not create this folder, so the download has to make the missing levels itself.
    const QString dir = Folders::temporary() + "/dl/sub";
    const QString target = dir + "/f.bin";
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);

    qint64 got = 0, total = 0;
    auto progress = [&](qint64 d, qint64 t) { got = d, total = t; };
    MyNetResp resp = QCoro::waitFor(net->download(fake->url("/f.bin"), target, progress));
    QVERIFY(resp);
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
    f.close();
    QCOMPARE(got, content.size());
    QCOMPARE(total, content.size());
    // The file's bytes are no envelope, yet a finished download reads as code 2000, so callers can
    // test it in the same way as a service call.
    QCOMPARE(MyResponse_c::fromResp(resp)->code, 2000);

    // a cut transfer or a 404 leaves the earlier file as it was and nothing beside it
    QVERIFY(!QCoro::waitFor(net->download(fake->url("/cut.bin"), target, nullptr)));
    resp = QCoro::waitFor(net->download(fake->url("/missing.bin"), target, nullptr));
    QVERIFY(resp);
    QCOMPARE(resp->statusCode, 404);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Both failures aimed at the same target. The old content must survive, which means new data
    // may not be written over the file before the transfer has succeeded.
    QCOMPARE(f.readAll(), content);
    // Also catches a partial file left behind under another name in the same folder.
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"f.bin"});
    QCOMPARE(toastTexts(toasts), (QStringList{QStringLiteral("未知网络错误"), QStringLiteral("请求不存在")}));
}

void NetTest::dripFeed_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("bytes");   // a drip
    QTest::addColumn<int>("everyMs"); // of the test clock
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("failsAt"); // test clock ms; 0: completes
    // receive windows here: service calls 3 s, the plain client 5 s
    QTest::newRow("service call, a byte per 100 ms") << "myGet" << 1 << 100 << 100000 << 3000;
    // At 2048 bytes per 100 ms, about 61 KB of the 1 MiB have arrived after 3 s. The data is
    // moving well, so the failure must come from a deadline on the whole call and not from a
    // silent window.
    QTest::newRow("service call moving, past its deadline") << "myGet" << 2048 << 100 << (1 << 20) << 3000;
    QTest::newRow("get, a byte per 100 ms") << "get" << 1 << 100 << 100000 << 5000;
    QTest::newRow("download, a byte per 100 ms") << "download" << 1 << 100 << 100000 << 5000;
    // About 98 drips of 100 ms each take nearly 10 s, twice the 5 s window. It must complete,
    // which shows that the window limits slowness and not the total time.
    QTest::newRow("get moving slowly has no deadline") << "get" << 2048 << 100 << 200000 << 0;
    // About 20 drips, 500 ms apart, also take around 10 s. Each 5 s window brings some 20 KB,
    // enough to count as progress.
    QTest::newRow("download moving slowly completes") << "download" << 2048 << 500 << 40000 << 0;
}

// A peer that keeps a request alive a byte at a time: a service call ends at its
// deadline, any other fails once a receive window brings less than a little.
void NetTest::dripFeed()
{
    QFETCH(QString, call);
    QFETCH(int, bytes);
    QFETCH(int, everyMs);
    QFETCH(int, size);
    QFETCH(int, failsAt);
    // Both option sets are changed before makeNet, and they differ, so the time of failure shows
    // which one was applied.
    MyNet_c::myDioOptions.receiveTimeoutMs = 3000;
    MyNet_c::dioOptions.receiveTimeoutMs = 5000;
    makeNet();
    ManualClock clock;
    QByteArray body(size, 'd');
    // Puts a changing letter every 997 bytes into the uniform body, so that a missing or misplaced
    // piece shows. All of it is plain ASCII, so the text reply converts back to the same bytes.
    for (int i = 0; i < size; i += 997)
        body[i] = char('a' + i % 26);
    fake->on("/drip", FakeReply::bytes(body).dripping(bytes, everyMs));
    const QString target = Folders::temporary() + "/drip.bin";
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);

    MyNetResp result;
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        const QString url = fake->url("/drip");
        if (call == "myGet")
            result = co_await net->myGet(url, true);
        else if (call == "get")
            result = co_await net->get(url);
        else
            result = co_await net->download(url, target, nullptr);
        done = true;
    };
    QCoro::Task<> task = run();
    // the test clock stands still until the request is out
    QTRY_COMPARE_WITH_TIMEOUT(fake->count("/drip"), 1, 10000);
    qint64 at = 0;
    // A row that should fail gets two seconds of test time beyond its due time, and one that
    // should complete gets a full minute. Either way the loop ends.
    const qint64 limit = failsAt ? failsAt + 2000 : 60000;
    while (!done && at < limit) {
        // Lets the bytes already written reach the client before time moves on. Without this the
        // test clock could run ahead of the data, and a peer that is still sending would look
        // silent.
        settle(*fake);
        clock.advance(everyMs);
        at += everyMs;
        if (failsAt && at < failsAt)
            QVERIFY2(!done, qPrintable(QStringLiteral("ended at %1 ms").arg(at)));
    }
    settle(*fake);
    QVERIFY2(done, qPrintable(QStringLiteral("still running at %1 ms, %2 bytes sent").arg(at).arg(fake->drippedBytes())));
    if (failsAt) {
        QVERIFY(!result);
        // Allows one second of test time beyond the due time, while any end before it was already
        // rejected inside the loop.
        QVERIFY2(at <= failsAt + 1000, qPrintable(QString::number(at)));
        QCOMPARE(toastTexts(toasts), QStringList{QStringLiteral("网络接收超时")});
        // Matters for the download row: a transfer that timed out must not leave a file at its
        // target.
        QVERIFY(!QFile::exists(target));
        return;
    }
    QVERIFY(result);
    if (call == "download") {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), body);
    } else {
        // A reply without text becomes an empty array, so the comparison fails with a readable
        // message instead of reading through a null pointer.
        QCOMPARE(result->text() ? result->text()->toLatin1() : QByteArray(), body);
    }
}

void NetTest::noCredentialInTheLogFiles()
{
    QString err;
    // Starts the file logger, since this test looks at what is written to disk and not at records
    // captured in memory.
    QVERIFY2(QCoro::waitFor(MyLogger::initDo(&err)), qPrintable(err));
    net->setJwtUser(QStringLiteral("secret-jwt"));
    fake->on("/api/fail", FakeReply::envelope(4011).withHeader("Set-Cookie", "sid=secret-set; Path=/"));
    fake->on("/api/err", FakeReply::html(500, "no").withHeader("Set-Cookie", "sid=secret-set2"));
    MyHeaders creds{{"Cookie", "sid=secret-cookie"}, {"Authorization", "Bearer secret-auth"}};
    MyNetArgs args;
    args.header(creds).doFlushJwt(false);

    // This request and the next put a token in the query, on top of the credentials in the
    // caller's headers, the service's own token and the Set-Cookie of the reply. Each is a
    // separate way into the log.
    QVERIFY(QCoro::waitFor(net->myPost(QStringLiteral("/api/fail?access_token=secret-tok"), args)));
    QVERIFY(QCoro::waitFor(net->myPost(QStringLiteral("/api/err?token=secret-tok2"), args)));
    // Puts a user name and password into the address itself, another place from which a logged URL
    // could give a secret away.
    const QString withUser = fake->baseUrl().replace("://", "://user:secret-pass@") + "/api/err";
    QVERIFY(QCoro::waitFor(net->get(withUser, creds)));
    // a success that is logged for its tip: its data may be the session itself
    fake->on("/api/signin", FakeReply::envelope(2777, Json("secret-session"), "已登录"));
    QVERIFY(QCoro::waitFor(net->myGet(QStringLiteral("/api/signin"), false)));
    // Must come before the files are read, so that records still waiting to be written are part of
    // the check.
    MyLogger::flush();

    QString all;
    for (const QString &path : {MyLogger::errLogFile(), MyLogger::infoLogFile()}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        all += QString::fromUtf8(f.readAll());
    }
    const auto records = MyLogRecord::readText(all);
    QStringList prefixes;
    for (const auto &r : records)
        prefixes.push_back(r.content.prefix.value_or(QString()));
    // Four calls give four records in this order: the 4011 envelope, the two replies with status
    // 500, and the success that is logged for its tip. This also makes sure the search for secrets
    // below does not pass on empty files.
    QCOMPARE(prefixes, (QStringList{"网络请求失败", "网络请求错误", "网络请求错误", "网络请求失败"}));
    QVERIFY(records.last().content.msg->first().endsWith(QStringLiteral("; 已登录")));
    // The record of the POST to /api/err, which carries both the caller's headers and the
    // service's.
    const QString where = records[1].content.msg->at(1);
    // The header names must still be there. The log is meant to hide the values, not to drop the
    // headers, so that a reader can see what was sent.
    for (const char *name : {"Cookie: ", "Authorization: ", "JwtUser: ", "ClientInfo: ", "Host: api.test"})
        QVERIFY2(where.contains(QLatin1String(name)), name);
    // The search is by substring, so "secret-set" and "secret-tok" also cover the values that end
    // in 2.
    for (const char *secret : {"secret-jwt", "secret-set", "secret-cookie", "secret-auth", "secret-tok", "secret-pass",
                               "secret-session"})
        QVERIFY2(!all.contains(QLatin1String(secret)), secret);
    MyLogger::shutdown();
}

void NetTest::urlHelpers_data()
{
    QTest::addColumn<QString>("fn");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("result"); // "<null>" for none
    QTest::newRow("join: none") << "join" << "http://h" << "p/q" << "http://h/p/q";
    QTest::newRow("join: one each") << "join" << "http://h/" << "/p/q" << "http://h/p/q";
    QTest::newRow("join: several") << "join" << "http://h///" << "//p/q" << "http://h/p/q";
    // An empty base still gets the slash, so the result is "/p" and not "p".
    QTest::newRow("join: empty base") << "join" << "" << "p" << "/p";
    QTest::newRow("host: URL") << "host" << "https://a.b:8080/x/y" << "" << "a.b:8080";
    QTest::newRow("host: backslashes") << "host" << "x:\\\\srv\\share/f" << "" << "srv";
    // Any two slashes in a row, in either direction, mark the start of the host. The next
    // separator ends it, so "a/\\h/x" gives "h".
    QTest::newRow("host: mixed pair") << "host" << "a/\\h/x" << "" << "h";
    QTest::newRow("host: no path") << "host" << "http://h" << "" << "h";
    QTest::newRow("host: no double slash") << "host" << "/a/b" << "" << "<null>";
    QTest::newRow("origin: URL") << "origin" << "https://a.b/x/y" << "" << "https://a.b";
    QTest::newRow("origin: no path") << "origin" << "https://a.b" << "" << "https://a.b";
    QTest::newRow("origin: only slash last") << "origin" << "abc/" << "" << "<null>";
    // getUrlHost accepts backslashes, but getUrlOrigin does not, so the same kind of address has a
    // host and no origin.
    QTest::newRow("origin: backslashes do not count") << "origin" << "x:\\\\h\\p" << "" << "<null>";
    // Equal although the text differs: host names ignore case, and port 443 is what https uses
    // when none is written.
    QTest::newRow("origin: same") << "same" << "https://A.b/x" << "https://a.b:443/y?z" << "true";
    QTest::newRow("origin: default port written out") << "same" << "http://a.b/x" << "http://a.b:80/" << "true";
    QTest::newRow("origin: other scheme") << "same" << "http://a.b/x" << "https://a.b/x" << "false";
    // A subdomain is another host, so sharing the end of the name is not enough.
    QTest::newRow("origin: other host") << "same" << "https://a.b/x" << "https://c.a.b/x" << "false";
    QTest::newRow("origin: other port") << "same" << "http://a.b:8080/x" << "http://a.b/x" << "false";
    QTest::newRow("params: one") << "params" << "5" << "" << "lrcid=5";
    QTest::newRow("params: three") << "params" << "5,6,7" << "" << "lrcid=5&lrcid=6&lrcid=7";
}

void NetTest::urlHelpers()
{
    QFETCH(QString, fn);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, result);
    std::optional<QString> got;
    if (fn == "join") {
        got = MyNet_c::urlJoinPath(a, b);
    } else if (fn == "host") {
        got = MyNet_c::getUrlHost(a);
    } else if (fn == "origin") {
        got = MyNet_c::getUrlOrigin(a);
    } else if (fn == "same") {
        // The boolean is turned into text so that all five functions can share one result column
        // and one comparison.
        got = MyNet_c::isSameOrigin(QUrl(a), QUrl(b)) ? QStringLiteral("true") : QStringLiteral("false");
    } else {
        QList<qint64> ids;
        for (const auto &s : a.split(u','))
            ids.push_back(s.toLongLong());
        got = MyNet_c::listToUrlParams(ids);
    }
    // A missing value is shown as "<null>", which keeps it apart from an empty string in both the
    // expected column and the failure message.
    QCOMPARE(got.value_or(QStringLiteral("<null>")), result);
}

WVN_TEST_MAIN(NetTest)
#include "net_test.moc"
