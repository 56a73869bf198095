// test-label: net
#include "quillon/util/logger.h"
#include "support/test_support.h"

#include "fakes/fake_service.h"
#include "entity/src_image_extend.h"
#include "manager/net_manager.h"
#include "platform/device_info.h"
#include "platform/folders.h"
#include "quillon/util/random.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "support/memory_settings_rows.h"

#include <QSet>
#include <QUuid>

namespace {

// An accounts port that answers from its two fields. The manager keeps the address it is given and
// asks again on each call, so a test can change a field after registering the port and see the new
// answer. Both fields start absent, which means there is nothing to give.
class ScriptedTokens : public IAccountTokensPort {
public:
    std::optional<QString> aliAuth;
    std::optional<QString> cookie;
    QCoro::Task<std::optional<QString>> getAliDriveAuthorization(bool, std::optional<QString>) override { co_return aliAuth; }
    std::optional<QString> biliCookieStr() override { return cookie; }
};

// A connections port that answers with the client set by the test and notes what it was asked, so
// the test can see how a locator was split into the connection's text and the file's path.
class ScriptedWebdav : public IWebdavClientsPort {
public:
    // Absent until a test sets it, meaning that no such connection exists. It stays set between
    // calls, so one client can serve many questions.
    std::optional<Client> client;
    QString askedText;
    QString askedPath;
    QStringList digestAsked;
    QCoro::Task<std::optional<Client>> getClient(WebdavSrc_c source, bool) override
    {
        // Noted before the answer is built, so the question can be checked even when there is no
        // client. The source must carry its info, because it is dereferenced here.
        askedText = source.src;
        askedPath = source.info->path;
        // a copy: QCoro moves from a non-const lvalue given to co_return
        std::optional<Client> answer = client;
        co_return answer;
    }
};

} // namespace

// Checks the request headers and addresses built by WvnNetManager_c, along with the settings and
// device data they come from. These live in static state that outlasts a test, so init and cleanup
// bring it back around each test function and each data row.
class NetManagerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void addressRow_data();
    void addressRow();
    void saveAddressRow();
    void clientInfoWaitsForTheDevice();
    void instanceUsesSettingsAndClientInfo();
    void mediaHeaders();
    void accountHeaders();
    void webdavAndImageHeaders();
    void biliGet_data();
    void biliGet();
    void osRelease();
    void deviceInfoText();
};

// Without this, an address, a network instance or a device text left by one test would decide the
// outcome of the next. The instance matters most, since it holds on to the settings it was created
// with.
void NetManagerTest::init()
{
    MyUrl_e::resetToDefaults();
    WvnNetManager_c::resetForTests();
    WvnGlobalUtil_c::resetForTests();
}

// The ports were local objects of the test function and no longer exist here, so their addresses
// must not stay registered.
void NetManagerTest::cleanup()
{
    init();
    WvnNetManager_c::setAccountTokensPort(nullptr);
    WvnNetManager_c::setWebdavClientsPort(nullptr);
}

// The expected list is in the order prefix, referer, origin, host, the same order in which
// addressRow collects the current values.
void NetManagerTest::addressRow_data()
{
    QTest::addColumn<QString>("row"); // "<none>": no row
    QTest::addColumn<QStringList>("expected"); // prefix, referer, origin, host
    QTest::addColumn<bool>("logged");
    // Taken from the settings themselves, so a change of the defaults needs no change here.
    const QStringList defaults{MyUrl_e::myUrl_prefix, MyUrl_e::myUrl_referer, MyUrl_e::myUrl_origin,
                               MyUrl_e::myUrl_host};
    QStringList hostOnly = defaults;
    // Index 3 is the host. The other three entries stay at their defaults, because a row may name
    // just some of the addresses.
    hostOnly[3] = "h.test";
    QTest::newRow("no row keeps the defaults") << "<none>" << defaults << false;
    QTest::newRow("only host") << "{\"host\":\"h.test\"}" << hostOnly << false;
    // An explicit null counts as a missing key and doesn't clear the address.
    QTest::newRow("null keeps the default") << "{\"host\":\"h.test\",\"prefix\":null}" << hostOnly << false;
    QTest::newRow("all four")
        << "{\"prefix\":\"https://p.test/\",\"referer\":\"https://w.test/\",\"origin\":\"https://w.test\",\"host\":\"p.test\"}"
        << QStringList{"https://p.test/", "https://w.test/", "https://w.test", "p.test"} << false;
    // A row that can't be read changes nothing, but unlike a missing row it is reported.
    QTest::newRow("not JSON") << "{host:" << defaults << true;
    // Valid JSON of the wrong kind is treated like broken JSON: defaults kept, one error logged.
    QTest::newRow("not an object") << "[\"h\"]" << defaults << true;
}

void NetManagerTest::addressRow()
{
    QFETCH(QString, row);
    QFETCH(QStringList, expected);
    QFETCH(bool, logged);
    // Not passed to initDo, yet read by it: while this object exists, its rows are the settings
    // storage.
    MemorySettingsRows rows;
    if (row != "<none>")
        rows.rows.insert(1200007, row);
    LogCapture logs;

    QCoro::waitFor(MyUrl_e::initDo());
    QCOMPARE((QStringList{MyUrl_e::myUrl_prefix, MyUrl_e::myUrl_referer, MyUrl_e::myUrl_origin, MyUrl_e::myUrl_host}),
             expected);
    // One error for a bad row and none for a good or missing one, so a first start without a saved
    // row stays quiet in the log.
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("Json解析错误")), logged ? 1 : 0);
    if (logged) {
        QCOMPARE(logs.records.first().loggerName, QStringLiteral("MyNet_c"));
        // The last part of the message is the row's own text, so the log shows what couldn't be
        // read.
        QCOMPARE(logs.records.first().content.msg->last(), row);
    }
}

// Saves changed addresses, resets them and loads them again, to show that the values survive
// through the row and not just in memory.
void NetManagerTest::saveAddressRow()
{
    MemorySettingsRows rows;
    MyUrl_e::myUrl_host = QStringLiteral("h.test");
    MyUrl_e::myUrl_prefix = QStringLiteral("https://h.test/");
    QVERIFY(QCoro::waitFor(MyUrl_e::save_myServer()));
    // Compared as text, which also fixes the order of the keys. All four addresses are written
    // although two were changed, so the saved row holds the current defaults of the other two as
    // well.
    QCOMPARE(rows.rows.value(1200007),
             QStringLiteral("{\"prefix\":\"https://h.test/\",\"referer\":\"https://www.tavrinmusic.com/\","
                            "\"origin\":\"https://www.tavrinmusic.com\",\"host\":\"h.test\"}"));
    // Without this reset the checks below would pass on the values set above, even if initDo read
    // nothing.
    MyUrl_e::resetToDefaults();
    QCoro::waitFor(MyUrl_e::initDo());
    QCOMPARE(MyUrl_e::myUrl_host, QStringLiteral("h.test"));
    QCOMPARE(MyUrl_e::myUrl_prefix, QStringLiteral("https://h.test/"));
}

// The client text needs the device data, so initDeviceInfo has to run first. Before that the
// result is an empty text and a logged error, not a text with a gap in it.
void NetManagerTest::clientInfoWaitsForTheDevice()
{
    LogCapture logs;
    QCOMPARE(WvnNetManager_c::getUserAgentStr(), QString());
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("getUserAgentStr 构造Json失败")), 1);
    QCOMPARE(logs.records.first().loggerName, QStringLiteral("Global"));

    QCoro::waitFor(WvnGlobalUtil_c::initDeviceInfo());
    const QString text = WvnNetManager_c::getUserAgentStr();
    const Json j = JsonHelper::parse(text);
    // The order is part of the check: iterating this Json gives the keys in the order they were
    // put in.
    QStringList keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(QString::fromStdString(it.key()));
    QCOMPARE(keys, (QStringList{"name", "version", "versionStr", "appBranch", "system_type", "device_info"}));
    QCOMPARE(j["name"].get<QString>(), QStringLiteral("TavrinMusic"));
    // Compared as Json, so the version has to be a number; the text "1700" would fail.
    QVERIFY(j["version"] == Json(1700));
    QCOMPARE(j["versionStr"].get<QString>(), QStringLiteral("0.17.0"));
    QCOMPARE(j["appBranch"].get<QString>(), QStringLiteral("Main"));
    QCOMPARE(j["system_type"].get<QString>(), QStringLiteral("linux"));
    // the device text is embedded as a text, not as an object
    QVERIFY(j["device_info"].is_string());
    QCOMPARE(j["device_info"].get<QString>(), *WvnGlobalUtil_c::deviceUA());
    // The device data is encoded twice: the outer object holds a string, and that string must
    // itself parse as an object. A reader therefore has to parse two times.
    QVERIFY(JsonHelper::parse(j["device_info"].get<QString>()).is_object());
    // Asking again gives the same text, so the header doesn't change from one request to the next.
    QCOMPARE(WvnNetManager_c::getUserAgentStr(), text);
    // The single record is the early failure; the successful calls added nothing.
    QCOMPARE(logs.records.size(), 1);
}

// Shows when settings are read. The instance takes them when it is first created, so the addresses
// and the device data have to be in place before the first call of to().
void NetManagerTest::instanceUsesSettingsAndClientInfo()
{
    FakeService fake;
    fake.on("/api/x", FakeReply::envelope(2000));
    // The prefix leads requests to the local service, while the host below is a different name.
    // The Host header can therefore be seen to come from the setting and not from the address
    // connected to.
    MyUrl_e::myUrl_prefix = fake.prefix();
    MyUrl_e::myUrl_host = QStringLiteral("api.test");
    QCoro::waitFor(WvnGlobalUtil_c::initDeviceInfo());

    WvnNetManager_c &net = WvnNetManager_c::to();
    // Later calls must return the same object, or the token set next would be lost.
    QCOMPARE(&WvnNetManager_c::to(), &net);
    net.setJwtUser(QStringLiteral("tok"));
    QVERIFY(QCoro::waitFor(net.myGet(QStringLiteral("/api/x"), true)));
    FakeRequest r = fake.requests().last();
    QCOMPARE(r.header("Host"), QByteArray("api.test"));
    QCOMPARE(r.header("Origin"), QByteArray("https://www.tavrinmusic.com"));
    QCOMPARE(r.header("Referer"), QByteArray("https://www.tavrinmusic.com/"));
    QCOMPARE(r.header("JwtUser"), QByteArray("tok"));
    // Decoded as UTF-8 and compared with the whole client text, so nothing may be cut or escaped
    // on the way into the header.
    QCOMPARE(QString::fromUtf8(r.header("ClientInfo")), WvnNetManager_c::getUserAgentStr());
    QVERIFY(r.header("ClientInfo").contains("\"system_type\":\"linux\""));

    // a later change of the settings reaches the instance at the next start only
    MyUrl_e::myUrl_host = QStringLiteral("other.test");
    // Signing out affects the existing instance at once, in contrast to the host changed just
    // above.
    net.signOut_todo();
    QVERIFY(QCoro::waitFor(net.myGet(QStringLiteral("/api/x"), true)));
    r = fake.requests().last();
    // Still the host from the instance's creation, not "other.test".
    QCOMPARE(r.header("Host"), QByteArray("api.test"));
    // header() gives an empty value here, so the old token is no longer sent.
    QCOMPARE(r.header("JwtUser"), QByteArray());
}

void NetManagerTest::mediaHeaders()
{
    QCoro::waitFor(WvnGlobalUtil_c::initDeviceInfo());
    // The port stays in the Host header: "cdn.test:81", not "cdn.test".
    const MyHeaders src = WvnNetManager_c::getMySrcHeaders(QStringLiteral("https://cdn.test:81/a/b.mp3"));
    QCOMPARE(src.list(), (QList<QPair<QString, QString>>{{"Host", "cdn.test:81"},
                                                          {"Referer", "https://www.tavrinmusic.com/"},
                                                          {"Origin", "https://www.tavrinmusic.com"},
                                                          {"User-Agent", WvnNetManager_c::getUserAgentStr()}}));
    // a URL without a double slash gets the service host; addUA false leaves the agent out
    const MyHeaders bare = WvnNetManager_c::getMySrcHeaders(QStringLiteral("a/b.mp3"), false);
    // The host is looked for behind "//". Without one, the first part of the path must not be
    // mistaken for a host.
    QCOMPARE(bare.value("Host"), std::optional<QString>(MyUrl_e::myUrl_host));
    QVERIFY(!bare.contains("User-Agent"));
    // the storage headers differ only in the closing slash of Origin
    MyHeaders cos = WvnNetManager_c::getMyCosHeaders(QStringLiteral("https://cdn.test:81/a/b.mp3"));
    QCOMPARE(cos.value("Origin"), std::optional<QString>("https://www.tavrinmusic.com/"));
    // Once this one header is made equal, comparing the whole sets proves that nothing else
    // differs.
    cos.set("Origin", "https://www.tavrinmusic.com");
    QVERIFY(cos == src);

    // With a fixed seed, the 60 draws are the same in each run, so the count of distinct agents
    // doesn't depend on luck.
    MyRandom::get().seed(7);
    QSet<QString> agents;
    for (int i = 0; i < 60; ++i)
        agents.insert(WvnNetManager_c::getBiliUA());
    QCOMPARE(agents.size(), 3);
    // This text has no double slash either, but for this site the fallback is its own www host and
    // not the service's.
    const MyHeaders www = WvnNetManager_c::getBiliSrcHeaders(QStringLiteral("no-host"));
    QCOMPARE(www.value("Host"), std::optional<QString>("www.bilibili.com"));
    QCOMPARE(www.value("Referer"), std::optional<QString>("https://www.bilibili.com/"));
    QCOMPARE(www.value("Origin"), std::optional<QString>("https://www.bilibili.com"));
    // The agent is drawn anew for each set, so the test can ask only that it is one of those
    // collected above.
    QVERIFY(agents.contains(*www.value("User-Agent")));
    // The host comes from the URL while the origin belongs to the site's space pages, so the two
    // need not match.
    const MyHeaders space = WvnNetManager_c::getBiliSpaceHeaders(QStringLiteral("https://api.test/x"));
    QCOMPARE(space.value("Host"), std::optional<QString>("api.test"));
    QCOMPARE(space.value("Origin"), std::optional<QString>("https://space.bilibili.com"));
}

// Goes from no port to a port without an authorization to one that has it. The first two both give
// no headers at all, so a caller can tell that no request can be authorized.
void NetManagerTest::accountHeaders()
{
    // These headers need no accounts port; none is registered yet.
    QCOMPARE(QCoro::waitFor(WvnNetManager_c::getBaiduPanHeaders()).value("User-Agent"),
             std::optional<QString>("pan.baidu.com"));
    QCOMPARE(QCoro::waitFor(WvnNetManager_c::getAliDriveHeaders()), std::nullopt);
    ScriptedTokens tokens;
    WvnNetManager_c::setAccountTokensPort(&tokens);
    QCOMPARE(QCoro::waitFor(WvnNetManager_c::getAliDriveHeaders()), std::nullopt);
    // Set after the port was registered: the next call asks the port again and sees it.
    tokens.aliAuth = QStringLiteral("Bearer a");
    QCOMPARE(QCoro::waitFor(WvnNetManager_c::getAliDriveHeaders()),
             std::optional<MyHeaders>(MyHeaders{{"Authorization", "Bearer a"}}));
}

// Follows one locator through both ways of using it: autoGetHeaders, which picks headers by the
// kind of source, and getWebdavAccess, which gives address and headers together. The client is
// built up step by step, so the order of the checks matters.
void NetManagerTest::webdavAndImageHeaders()
{
    auto headers = [](MySrcType_e kind, const QString &text) {
        MySrcPlain_c src(text, MySrcInfo_c(kind));
        return QCoro::waitFor(WvnNetManager_c::autoGetHeaders(src));
    };
    // A JSON part with the path, directly followed by the connection's own text. The port is asked
    // for "12" with the path "/音乐/a b#1.mp3".
    const QString locator = QStringLiteral("{\"type\":\"myid\",\"path\":\"/音乐/a b#1.mp3\"}12");
    ScriptedWebdav webdav;
    QCOMPARE(headers(MySrcType_e::Webdav, locator), std::nullopt); // no port yet
    WvnNetManager_c::setWebdavClientsPort(&webdav);
    QCOMPARE(headers(MySrcType_e::Webdav, locator), std::nullopt); // no client
    QCOMPARE(webdav.askedText, QStringLiteral("12"));
    QCOMPARE(webdav.askedPath, QStringLiteral("/音乐/a b#1.mp3"));

    // A client as it is created: it exists but has no credentials, which here gives no headers.
    webdav.client = IWebdavClientsPort::Client();
    QCOMPARE(headers(MySrcType_e::Webdav, locator), std::nullopt); // no credentials
    webdav.client->auth = IWebdavClientsPort::Auth::Basic;
    webdav.client->username = QStringLiteral("用户");
    webdav.client->password = QStringLiteral("p:w");
    // The encoded text is "用户:p:w" in UTF-8. The colon in the password needs no escape, because
    // Basic authorization ends the user name at the first colon.
    QCOMPARE(headers(MySrcType_e::Webdav, locator),
             std::optional<MyHeaders>(MyHeaders{{"authorization", "Basic " + QByteArray("用户:p:w").toBase64()}}));

    webdav.client->auth = IWebdavClientsPort::Auth::Digest;
    QStringList asked;
    // Digest authorization depends on the method and the address, so it is computed for each
    // request through this callback. It refers to the local list above, which has to live as long
    // as the client keeps the callback.
    webdav.client->digest = [&asked](const QString &method, const QString &uri) {
        asked << method << uri;
        return QStringLiteral("Digest x");
    };
    QCOMPARE(headers(MySrcType_e::Webdav, locator),
             std::optional<MyHeaders>(MyHeaders{{"authorization", "Digest x"}}));
    // a "#" is part of the name: encoded, it names the file and not a fragment
    QCOMPARE(asked, (QStringList{"GET", "/%E9%9F%B3%E4%B9%90/a%20b%231.mp3"}));

    // one question gives a file's address under the connection's and its authorization
    const auto access = [](const QString &text) {
        // Goes through the text form, so reading the locator is part of each check below.
        return QCoro::waitFor(WvnNetManager_c::getWebdavAccess(WebdavSrc_c::fromString(text)));
    };
    const QString plainPath = QStringLiteral("{\"type\":\"myid\",\"path\":\"/音乐/a b.mp3\"}12");
    QVERIFY(!access(plainPath)); // a connection without an address names no file
    // The base ends with a slash and the path begins with one; the result must have a single slash
    // between them.
    webdav.client->base = QStringLiteral("http://dav.test/root/");
    const auto got = access(plainPath);
    QVERIFY(got);
    QCOMPARE(got->url, QStringLiteral("http://dav.test/root/%E9%9F%B3%E4%B9%90/a%20b.mp3"));
    // The digest callback set above is still in use, so the one answer carries both the address
    // and its authorization.
    QCOMPARE(got->headers.value("authorization"), std::optional<QString>("Digest x"));
    // a name is a name: "#", "?" and "%" never become a fragment, a query or an escape
    const QList<std::pair<QString, QString>> names{
        {"/a/Why#1.mp3", "http://dav.test/root/a/Why%231.mp3"},
        {"/a/Why?.mp3", "http://dav.test/root/a/Why%3F.mp3"},
        {"/a/100%.mp3", "http://dav.test/root/a/100%25.mp3"},
        {"/a/%41.mp3", "http://dav.test/root/a/%2541.mp3"},
        {"/a&b/x+y=z.mp3", "http://dav.test/root/a%26b/x%2By%3Dz.mp3"},
        {"/ó/晴天.mp3", "http://dav.test/root/%C3%B3/%E6%99%B4%E5%A4%A9.mp3"},
    };
    // Each path is written to text by toString and read back before it becomes an address, so an
    // error in either direction shows. For "/a/%41.mp3" the percent sign itself is encoded, giving
    // %2541; left alone, the server would decode %41 to the letter A.
    for (const auto &[path, url] : names) {
        WebdavSrc_c at(QStringLiteral("12"), WebdavSrcInfo_c(MySrcType_e::MyId, path));
        QCOMPARE(access(at.toString())->url, url);
    }
    // a step up never leaves the connection's folder
    QVERIFY(!access(QStringLiteral("{\"type\":\"myid\",\"path\":\"/a/../../x.mp3\"}12")));
    // a full web address stands as it is
    QCOMPARE(access(QStringLiteral("{\"type\":\"myid\",\"path\":\"https://cdn.test/x.mp3\"}12"))->url,
             QStringLiteral("https://cdn.test/x.mp3"));
    // a connection without credentials: the address alone
    webdav.client->auth = IWebdavClientsPort::Auth::None;
    // The access itself is present and its header list is empty. autoGetHeaders, by contrast,
    // gives no value for a client without credentials.
    QCOMPARE(access(plainPath)->headers, MyHeaders());
    // the same connection gives images their base
    const auto image = QCoro::waitFor(MySrcImageExtend_c::toUri(MySrcImage_c(plainPath, MySrcInfo_c(MySrcType_e::Webdav))));
    // The image takes its address from the same base, so the client must still be set here; it is
    // removed right after.
    QCOMPARE(image, std::optional<QUrl>(QUrl("http://dav.test/root/%E9%9F%B3%E4%B9%90/a%20b.mp3")));
    webdav.client.reset();
    // An address and a path aren't enough: without a client there is no access.
    QVERIFY(!access(plainPath));

    // by kind: the video site's set, or nothing
    QCOMPARE(headers(MySrcType_e::Bili, QStringLiteral("https://i0.hdslb.test/a.jpg"))->value("Host"),
             std::optional<QString>("i0.hdslb.test"));
    // Present but plain kinds: a web link and a local file get no value, not an empty set.
    QCOMPARE(headers(MySrcType_e::UrlLink, QStringLiteral("https://x.test/a.jpg")), std::nullopt);
    QCOMPARE(headers(MySrcType_e::Local, QStringLiteral("/tmp/a.jpg")), std::nullopt);
}

void NetManagerTest::biliGet_data()
{
    // The enum travels as an int, a type that Qt Test can store without registration, and is cast
    // back in biliGet.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("cookie");  // asked for, and bound
    QTest::addColumn<QStringList>("sent"); // name=value of the headers the caller and builders add
    // "Referer=mine" is in each row: whatever set the type adds, the caller's own value has to
    // win.
    QTest::newRow("None, no cookie: only the caller's")
        << int(WvnBiliHeaders_e::None) << false << QStringList{"X-A=1", "Referer=mine"};
    // The cookie depends on its own flag, not on the kind of headers, so it is sent even when no
    // set is asked for.
    QTest::newRow("None with cookie") << int(WvnBiliHeaders_e::None) << true
                                      << QStringList{"Cookie=SESSDATA=s; bili_jct=j", "X-A=1", "Referer=mine"};
    QTest::newRow("WWW: the caller wins")
        << int(WvnBiliHeaders_e::WWW) << false
        << QStringList{"Origin=https://www.bilibili.com", "X-A=1", "Referer=mine"};
    // The full mixture: the cookie, the origin of the space pages and the caller's two headers in
    // one request.
    QTest::newRow("Space") << int(WvnBiliHeaders_e::Space) << true
                           << QStringList{"Cookie=SESSDATA=s; bili_jct=j", "Origin=https://space.bilibili.com",
                                          "X-A=1", "Referer=mine"};
}

void NetManagerTest::biliGet()
{
    QFETCH(int, type);
    QFETCH(bool, cookie);
    QFETCH(QStringList, sent);
    FakeService fake;
    fake.on("/x/web", FakeReply::json(Json{{"code", 0}}));
    // the fake is the site's API host: the account's cookies go only to the site's hosts
    qputenv("WAVENEST_BILI_API_BASE", fake.baseUrl().toUtf8());
    ScriptedTokens tokens;
    // Available in each row, so a row without the flag shows that the cookie is held back although
    // there is one.
    tokens.cookie = QStringLiteral("SESSDATA=s; bili_jct=j");
    WvnNetManager_c::setAccountTokensPort(&tokens);

    // One header the builders don't set and one that they do, so both adding and overriding are
    // covered.
    MyHeaders mine{{"X-A", "1"}, {"Referer", "mine"}};
    QVERIFY(QCoro::waitFor(WvnNetManager_c::to().bili_get(fake.url("/x/web"), mine, MyNetArgs(), cookie,
                                                          WvnBiliHeaders_e(type))));
    const FakeRequest r = fake.requests().last();
    for (const QString &nv : sent) {
        // Split at the first "=" only, because the cookie has more of them: "Cookie=SESSDATA=s;
        // bili_jct=j" gives the name "Cookie" and the value "SESSDATA=s; bili_jct=j".
        const qsizetype eq = nv.indexOf(u'=');
        QCOMPARE(QString::fromUtf8(r.header(nv.left(eq).toUtf8())), nv.mid(eq + 1));
    }
    QCOMPARE(r.hasHeader("Cookie"), cookie);
    // The origin belongs to the site's sets, so it must be missing for None and present for the
    // others.
    QCOMPARE(r.hasHeader("Origin"), type != int(WvnBiliHeaders_e::None));
    QVERIFY(!r.hasHeader("JwtUser"));
    qunsetenv("WAVENEST_BILI_API_BASE");
}

// Checks the readers of system texts: the os-release fields, the kernel's version numbers and the
// id derived from the machine id.
void NetManagerTest::osRelease()
{
    const auto fields = DeviceInfo::parseOsRelease(QStringLiteral(
        "# comment\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME='Debian'\nVERSION_ID=\"12\"\n"
        "VERSION_CODENAME=bookworm\nQUOTED=\"a \\\"b\\\" c\"\nbroken line\n"));
    QCOMPARE(fields.value("PRETTY_NAME"), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    QCOMPARE(fields.value("NAME"), QStringLiteral("Debian"));
    QCOMPARE(fields.value("VERSION_ID"), QStringLiteral("12"));
    QCOMPARE(fields.value("VERSION_CODENAME"), QStringLiteral("bookworm"));
    // Inside double quotes, \" stands for a quote character and must not end the value.
    QCOMPARE(fields.value("QUOTED"), QStringLiteral("a \"b\" c"));
    // Seven lines give five fields: the comment and the line without "=" are left out.
    QCOMPARE(fields.size(), 5);

    OsVersionInfo v;
    DeviceInfo::parseKernelRelease(QStringLiteral("6.1.76-1-amd64"), v);
    // The third number ends at the hyphen, so "76-1-amd64" gives 76.
    QCOMPARE((QList<int>{v.majorVersion, v.minorVersion, v.buildNumber}), (QList<int>{6, 1, 76}));
    // Reuses the same object on purpose for this check: a missing third number has to be written
    // as 0, not leave the 76 from the call before.
    DeviceInfo::parseKernelRelease(QStringLiteral("5.10"), v);
    QCOMPARE((QList<int>{v.majorVersion, v.minorVersion, v.buildNumber}), (QList<int>{5, 10, 0}));

    // the machine id stays at home: the id sent is derived, stable and of the UUID form
    const QByteArray machine = "0123456789abcdef0123456789abcdef";
    const QString id = DeviceInfo::appSpecificId(machine);
    // A line break at the end, as a text read from a file may have, must not lead to a different
    // id.
    QCOMPARE(id, DeviceInfo::appSpecificId(machine + "\n"));
    QVERIFY(!id.contains(QString::fromLatin1(machine), Qt::CaseInsensitive));
    // fromString gives a null id for text that isn't a UUID, so this checks the form.
    QVERIFY(!QUuid::fromString(id).isNull());
    // QUuid::Random is version 4, so the derived bytes must carry that version mark although they
    // aren't random.
    QCOMPARE(QUuid::fromString(id).version(), QUuid::Random);
    // Input that isn't hexadecimal gives an empty text, not an id made from it.
    QCOMPARE(DeviceInfo::appSpecificId("not hex"), QString());
}

// First checks the mapping with fixed values, then reads the real machine, where just a few
// properties can be asked for.
void NetManagerTest::deviceInfoText()
{
    OsVersionInfo v;
    v.majorVersion = 6;
    v.minorVersion = 1;
    v.buildNumber = 76;
    v.kernelRelease = QStringLiteral("6.1.76-1-amd64");
    v.kernelVersion = QStringLiteral("#1 SMP Debian");
    v.productName = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    v.versionId = QStringLiteral("12");
    v.codename = QStringLiteral("bookworm");
    v.deviceId = QStringLiteral("{ID}");
    // Compared as text, so the key order counts. The keys differ from the field names:
    // kernelRelease becomes buildLab, kernelVersion buildLabEx, versionId displayVersion and
    // codename releaseId. platformId and csdVersion have no value set here and come out as 0 and
    // empty.
    QCOMPARE(JsonHelper::dump(WvnGlobalUtil_c::deviceInfoJson(v)),
             QStringLiteral("{\"majorVersion\":6,\"buildLab\":\"6.1.76-1-amd64\",\"buildLabEx\":\"#1 SMP Debian\","
                            "\"buildNumber\":76,\"platformId\":0,\"minorVersion\":1,\"csdVersion\":\"\","
                            "\"displayVersion\":\"12\",\"productName\":\"Debian GNU/Linux 12 (bookworm)\","
                            "\"releaseId\":\"bookworm\",\"deviceId\":\"{ID}\"}"));

    // read from this machine: a second reading keeps the first text
    QCoro::waitFor(WvnGlobalUtil_c::initDeviceInfo());
    const Json j = JsonHelper::parse(*WvnGlobalUtil_c::deviceUA());
    QVERIFY(j["majorVersion"].get<int>() > 0);
    QVERIFY(!j["productName"].get<QString>().isEmpty());
    // A copy, not a reference, so it would still hold the old text if the second call replaced the
    // stored one.
    const QString first = *WvnGlobalUtil_c::deviceUA();
    QCoro::waitFor(WvnGlobalUtil_c::initDeviceInfo());
    QCOMPARE(*WvnGlobalUtil_c::deviceUA(), first);
}

WVN_TEST_MAIN(NetManagerTest)
#include "net_manager_test.moc"
