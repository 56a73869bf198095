// test-label: webdav
#include "support/test_support.h"
#include "support/wait.h"

#include "fakes/fake_service.h"
#include "fakes/fake_webdav.h"
#include "plugin/webdav/webdav_client.h"
#include "support/apache_dav.h"
#include "support/clock_drive.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTcpServer>

namespace {

// Sorting makes the comparison independent of the order in which a server lists a folder, which
// the tests do not rely on.
QStringList names(const QList<WebdavEntry_c> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.path;
    out.sort();
    return out;
}

// Picks one parameter out of an Authorization header, quoted or bare: `nc=00000001,` gives
// 00000001 and `nonce="n1"` gives n1. The value ends at a quote or comma, the first match in the
// header is returned, and a missing key gives an empty string.
QString param(const QByteArray &header, const QString &key)
{
    const QRegularExpression re(key + QStringLiteral("=\"?([^\",]*)\"?"));
    return re.match(QString::fromLatin1(header)).captured(1);
}

// 1 MiB as the size limit for reads whose bodies are only a few bytes, so the limit plays no part
// in them; hostileAnswersAreBounded passes its own small limits instead.
constexpr qint64 kAnySize = 1 << 20;

} // namespace

// Runs the client against two kinds of server. Apache and rclone are real ones, started once and
// shared by the tests, so files left by one test are still there for the next and each test keeps
// to folders of its own. Where the exact sequence of answers matters, a FakeService local to the
// test scripts them and records what the client sent. The multistatus rows need no server, as they
// call the parser directly.
class WebdavClientTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void operationsOnServer_data();
    void operationsOnServer();
    void failuresSayWhatIsWrong_data();
    void failuresSayWhatIsWrong();
    void digestShareAndNonceCount();
    void staleNonceIsRenewed();
    void challengePrefersDigest();
    void redirectElsewhereGetsNoCredentials();
    void multistatusReading_data();
    void multistatusReading();
    void hostileAnswersAreBounded();
    void putMakesOnlyMissingFolders();
    void createNewNeverReplaces();

private:
    // Any kind other than "rclone" means Apache, so a new server needs a branch here as well as a
    // data row. The cast gives both arms of the conditional the common type DavServer.
    DavServer &server(const QString &kind) { return kind == u"rclone" ? static_cast<DavServer &>(m_rclone) : m_dav; }
    ApacheDav m_dav;
    RcloneDav m_rclone;
};

void WebdavClientTest::initTestCase()
{
    // TLS is switched on before the start, so each server has its https address and certificate
    // ready for failuresSayWhatIsWrong. If a server does not start, the failed check here makes Qt
    // Test run none of the test functions.
    for (DavServer *s : {static_cast<DavServer *>(&m_dav), static_cast<DavServer *>(&m_rclone)}) {
        s->enableTls();
        QString error;
        QVERIFY2(s->start(&error), qPrintable(error));
    }
}

void WebdavClientTest::operationsOnServer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("apache") << "apache";
    QTest::newRow("rclone") << "rclone";
}

// One session whose steps build on each other: the file written under /深 is the source of both
// moves, and the file that the second move creates is the one deleted at the end. Results are
// checked on the server's side through davFile and davExists, not only by the client's own answer.
void WebdavClientTest::operationsOnServer()
{
    QFETCH(QString, kind);
    DavServer &dav = server(kind);
    QVERIFY(dav.putFile(QStringLiteral("音乐/a b.mp3"), "mp3"));
    QVERIFY(dav.putFile(QStringLiteral("音乐/sub/x.flac"), "flac"));
    WebdavClient c(dav.davUrl().chopped(1), DavServer::user, DavServer::password, {}); // no trailing "/"
    // The client adds the missing slash itself, so a base typed either way gives the same address.
    QCOMPARE(c.base(), dav.davUrl());
    QVERIFY(wait(c.check()));
    // The method is known only after check() has talked to the server; here it settles on Basic.
    QCOMPARE(c.auth(), WebdavClient::Auth::Basic);

    const auto listed = wait(c.list(QStringLiteral("/音乐")));
    QVERIFY2(listed, qPrintable(listed.error));
    // Only direct children are listed: x.flac inside sub is absent, and so is the requested folder
    // itself. A folder's path ends in "/", which is how it differs from a file here.
    QCOMPARE(names(*listed.value), (QStringList{QStringLiteral("/音乐/a b.mp3"), QStringLiteral("/音乐/sub/")}));
    for (const WebdavEntry_c &e : *listed.value) {
        // Folders report size 0, and the only file listed holds the three bytes "mp3".
        if (e.isDir)
            QCOMPARE(e.size, 0);
        else
            QCOMPARE(e.size, 3);
    }
    const auto props = wait(c.props(QStringLiteral("/音乐/a b.mp3")));
    QVERIFY(props);
    QCOMPARE(props.value->name, QStringLiteral("a b.mp3"));
    QVERIFY2(props.value->modified.has_value(), qPrintable(props.value->mime));
    QCOMPARE(*wait(c.read(QStringLiteral("/音乐/a b.mp3"), kAnySize)).value, QByteArray("mp3"));

    // mkdir: new, and one that is there
    QVERIFY(wait(c.mkdir(QStringLiteral("/新建"))));
    // A folder that already exists counts as success, so callers need not look before making one.
    QVERIFY(wait(c.mkdir(QStringLiteral("/新建"))));
    // a write creates its parents
    QVERIFY(wait(c.writeBytes(QStringLiteral("/深/一/二/f.txt"), "deep", "text/plain")));
    QCOMPARE(dav.davFile(QStringLiteral("深/一/二/f.txt")), QByteArray("deep"));
    // a move never overwrites; its target's parent is made
    QVERIFY(wait(c.writeBytes(QStringLiteral("/m/taken.txt"), "taken")));
    // The refused move must leave both ends alone: the target keeps its bytes, and the source has
    // to survive because the next move uses it.
    QVERIFY(!wait(c.move(QStringLiteral("/深/一/二/f.txt"), QStringLiteral("/m/taken.txt"))));
    QCOMPARE(dav.davFile(QStringLiteral("m/taken.txt")), QByteArray("taken"));
    QVERIFY(wait(c.move(QStringLiteral("/深/一/二/f.txt"), QStringLiteral("/m2/新 名.txt"))));
    QCOMPARE(dav.davFile(QStringLiteral("m2/新 名.txt")), QByteArray("deep"));
    // delete: present, then gone
    QVERIFY(wait(c.remove(QStringLiteral("/m2/新 名.txt"))));
    QVERIFY(!dav.davExists(QStringLiteral("m2/新 名.txt")));
    // Removing what is already gone succeeds, so a repeated delete is no error.
    QVERIFY(wait(c.remove(QStringLiteral("/m2/新 名.txt"))));
    // a missing file reads as not there
    QCOMPARE(wait(c.read(QStringLiteral("/none.txt"), kAnySize)).kind, DavError::NotFound);
}

void WebdavClientTest::failuresSayWhatIsWrong_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("apache") << "apache";
    QTest::newRow("rclone") << "rclone";
}

// The check proves the credentials even where OPTIONS is answered to anyone (rclone), and
// each failure says which: the password, the server, its certificate.
void WebdavClientTest::failuresSayWhatIsWrong()
{
    QFETCH(QString, kind);
    DavServer &dav = server(kind);
    QVERIFY(dav.putFile(QStringLiteral("t/a.mp3"), "tls"));
    WebdavClient wrong(dav.davUrl(), DavServer::user, QStringLiteral("nope"), {});
    const DavResult<bool> refused = wait(wrong.check());
    QVERIFY(!refused);
    QCOMPARE(refused.kind, DavError::Auth);
    QCOMPARE(refused.tip(), QStringLiteral("用户名或密码错误"));

    // Listening briefly obtains a port number that was free, and closing the socket leaves nobody
    // there. The connection is then refused, which must be told apart from a wrong password.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString nobody = QStringLiteral("http://127.0.0.1:%1/dav/").arg(closed.serverPort());
    closed.close();
    QCOMPARE(wait(WebdavClient(nobody, DavServer::user, DavServer::password, {}).check()).kind, DavError::Unreachable);

    // over https: not trusted by the platform and not pinned, or pinned to another certificate
    WebdavClient unpinned(dav.tlsDavUrl(), DavServer::user, DavServer::password, {});
    const DavResult<bool> untrusted = wait(unpinned.check());
    QCOMPARE(untrusted.kind, DavError::Certificate);
    QVERIFY(untrusted.tip().contains(QStringLiteral("自签名证书")));
    // Supplying some pin is not enough: one that does not match the server's certificate fails
    // with the same kind as no pin at all.
    WebdavClient otherPin(dav.tlsDavUrl(), DavServer::user, DavServer::password,
                          QStringLiteral("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----"));
    QCOMPARE(wait(otherPin.check()).kind, DavError::Certificate);
    // the certificate itself is what counts: its line ends as a text box may give them, or
    // lost to a one-line field
    for (const QString &sep : {QStringLiteral("\r\n"), QStringLiteral(" "), QString()}) {
        // Trimming first removes the final newline, so the separator goes only between the PEM's
        // lines. With the empty separator the header, body and footer run together into one line,
        // and the pin must still match.
        QString pem = QString::fromLatin1(dav.certPem()).trimmed();
        pem.replace(u'\n', sep);
        WebdavClient pinned(dav.tlsDavUrl(), DavServer::user, DavServer::password, pem);
        QVERIFY2(wait(pinned.check()), qPrintable(sep));
        QCOMPARE(*wait(pinned.read(QStringLiteral("/t/a.mp3"), kAnySize)).value, QByteArray("tls"));
    }
}

// Uses Apache's separate digest share. check() has to come first, because authorizationFor can
// only build a Digest value once a nonce has been received from the server.
void WebdavClientTest::digestShareAndNonceCount()
{
    QVERIFY(m_dav.putDigestFile(QStringLiteral("d/song.mp3"), "digest-bytes"));
    WebdavClient c(m_dav.digestUrl(), ApacheDav::user, ApacheDav::password, {});
    QVERIFY(wait(c.check()));
    QCOMPARE(c.auth(), WebdavClient::Auth::Digest);
    QCOMPARE(*wait(c.read(QStringLiteral("/d/song.mp3"), kAnySize)).value, QByteArray("digest-bytes"));
    QVERIFY(wait(c.list(QStringLiteral("/d/"))));
    // each value counts the nonce up
    const QString a = c.authorizationFor("GET", c.urlOf(QStringLiteral("/d/song.mp3")));
    // Asking for a header uses up a count even though no request is sent. The count is
    // hexadecimal, hence base 16 in the comparison: 00000009 is followed by 0000000a.
    const QString b = c.authorizationFor("GET", c.urlOf(QStringLiteral("/d/song.mp3")));
    QVERIFY(param(a.toLatin1(), "nc").toUInt(nullptr, 16) + 1 == param(b.toLatin1(), "nc").toUInt(nullptr, 16));
    // The signed uri is the full path on the server, including the share's own /digest prefix, not
    // the path relative to the client's base.
    QCOMPARE(param(a.toLatin1(), "uri"), QStringLiteral("/digest/d/song.mp3"));
    WebdavClient wrong(m_dav.digestUrl(), ApacheDav::user, QStringLiteral("nope"), {});
    QCOMPARE(wait(wrong.check()).kind, DavError::Auth);
}

// Two reads make four requests. The first goes out bare and gets nonce n1, the second repeats it
// with credentials, the third is the next read using n1 again, and the fourth repeats that one
// with n2 after the stale answer. The caller sees two plain successes.
void WebdavClientTest::staleNonceIsRenewed()
{
    FakeService fake;
    QList<QByteArray> seen;
    int n = 0;
    fake.on("/dav/x", [&](const FakeRequest &r) {
        seen << r.header("authorization");
        ++n;
        // The answers depend only on the request's number, so an extra or missing request from the
        // client would shift the script and show up in the size check.
        if (n == 1)
            return FakeReply::html(401, "").withHeader("WWW-Authenticate", R"(Digest realm="r", nonce="n1", qop="auth")");
        if (n == 3) // the server let the first nonce go stale
            return FakeReply::html(401, "").withHeader("WWW-Authenticate",
                                                       R"(Digest realm="r", nonce="n2", qop="auth", stale=true)");
        return FakeReply::bytes("ok");
    });
    WebdavClient c(fake.url("/dav/"), "u", "p", {});
    QVERIFY(wait(c.read(QStringLiteral("/x"), kAnySize)));
    QVERIFY(wait(c.read(QStringLiteral("/x"), kAnySize)));
    QCOMPARE(seen.size(), 4);
    QVERIFY(seen[0].isEmpty());
    QCOMPARE(param(seen[1], "nonce"), QStringLiteral("n1"));
    QCOMPARE(param(seen[1], "nc"), QStringLiteral("00000001"));
    // The second read sends credentials at once and counts on with the known nonce, which saves a
    // round trip.
    QCOMPARE(param(seen[2], "nc"), QStringLiteral("00000002"));
    QCOMPARE(param(seen[3], "nonce"), QStringLiteral("n2"));
    // The count belongs to its nonce, so a new nonce starts again at 1.
    QCOMPARE(param(seen[3], "nc"), QStringLiteral("00000001"));
    // the response is the standard one for what was sent
    const QByteArray ha1 = QCryptographicHash::hash("u:r:p", QCryptographicHash::Md5).toHex();
    const QByteArray ha2 = QCryptographicHash::hash("GET:/dav/x", QCryptographicHash::Md5).toHex();
    // The digest is recomputed from its parts: HA1, nonce, count, cnonce, qop and HA2. The cnonce
    // is the client's own choice, so it is read back from the header it sent.
    const QByteArray want = QCryptographicHash::hash(ha1 + ":n1:00000001:" + param(seen[1], "cnonce").toLatin1()
                                                         + ":auth:" + ha2, QCryptographicHash::Md5).toHex();
    QCOMPARE(param(seen[1], "response").toLatin1(), want);
}

// Both schemes arrive in one header field with Basic first, so a client that took the first
// challenge, or read only one per field, would fail here. This challenge also carries no qop,
// unlike the one in staleNonceIsRenewed.
void WebdavClientTest::challengePrefersDigest()
{
    FakeService fake;
    QList<QByteArray> seen;
    fake.on("/y", [&](const FakeRequest &r) {
        seen << r.header("authorization");
        if (r.header("authorization").isEmpty())
            return FakeReply::html(401, "").withHeader("WWW-Authenticate", R"(Basic realm="b", Digest realm="d", nonce="q")");
        return FakeReply::bytes("ok");
    });
    WebdavClient c(fake.url("/"), "u", "p", {});
    QVERIFY(wait(c.read(QStringLiteral("/y"), kAnySize)));
    QVERIFY(seen.last().startsWith("Digest "));
    QCOMPARE(param(seen.last(), "nonce"), QStringLiteral("q"));
}

void WebdavClientTest::redirectElsewhereGetsNoCredentials()
{
    FakeService other;
    // The starting value tells "never asked" from "asked without credentials": only a request that
    // reaches the other service can turn it empty.
    QByteArray otherAuth = "unset";
    other.on("/moved", [&](const FakeRequest &r) {
        otherAuth = r.header("authorization");
        return FakeReply::bytes("there");
    });
    FakeService home;
    QList<QByteArray> homeAuth;
    home.on("/dav/x", [&](const FakeRequest &r) {
        homeAuth << r.header("authorization");
        if (r.header("authorization").isEmpty())
            return FakeReply::html(401, "").withHeader("WWW-Authenticate", R"(Basic realm="b")");
        // The redirect comes only after the credentials have been sent, so the client already
        // holds a working Basic login when it follows to the other service.
        return FakeReply::redirect(other.url("/moved"));
    });
    WebdavClient c(home.url("/dav/"), "u", "p", {});
    const auto got = wait(c.read(QStringLiteral("/x"), kAnySize));
    QCOMPARE(*got.value, QByteArray("there"));
    QVERIFY(homeAuth.last().startsWith("Basic "));
    QVERIFY(otherAuth.isEmpty());
    // The rule also holds without a redirect: for a URL on another server no header value is made
    // at all.
    QVERIFY(c.authorizationFor("GET", QUrl(other.url("/x"))).isEmpty());
}

void WebdavClientTest::multistatusReading_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("entries"); // path|size, in order; "none" for no multistatus
    const QByteArray len3 = "<d:getcontentlength>3</d:getcontentlength>";
    // The base /dav/ is cut down to "/" and percent escapes are decoded, so x%23y.mp3 becomes
    // x#y.mp3. The parser keeps the folder's own entry, although list() does not return it.
    QTest::newRow("plain") << FakeDavReplies::listing(FakeDavReplies::response("/dav/a/", "<d:resourcetype><d:collection/></d:resourcetype>")
                                      + FakeDavReplies::response("/dav/a/x%23y.mp3", len3))
                           << QStringList{"/a/|0", "/a/x#y.mp3|3"};
    // an entry the server reports as gone is no entry
    QTest::newRow("404 response") << FakeDavReplies::listing(FakeDavReplies::response("/dav/a/x.mp3", len3)
                                             + "<d:response><d:href>/dav/a/gone.mp3</d:href>"
                                               "<d:status>HTTP/1.1 404 Not Found</d:status></d:response>")
                                  << QStringList{"/a/x.mp3|3"};
    // No property set with a good status means no entry, yet the document itself is valid: the
    // result is an empty list, not a failure.
    QTest::newRow("only a 404 propstat") << FakeDavReplies::listing(FakeDavReplies::response("/dav/a/x.mp3", len3, "HTTP/1.1 404 Not Found"))
                                         << QStringList{};
    // properties count by the status of their own set, wherever it stands
    QTest::newRow("404 propstat after") << FakeDavReplies::listing("<d:response><d:href>/dav/a/x.mp3</d:href><d:propstat><d:prop>"
                                                   "<d:getcontentlength>7</d:getcontentlength></d:prop>"
                                                   "<d:status>HTTP/1.1 200 OK</d:status></d:propstat><d:propstat>"
                                                   "<d:prop><d:getcontentlength>99</d:getcontentlength></d:prop>"
                                                   "<d:status>HTTP/1.1 404 Not Found</d:status></d:propstat>"
                                                   "</d:response>")
                                        << QStringList{"/a/x.mp3|7"};
    // The names "." and ".." are dropped, so an entry cannot point back at the folder or its
    // parent.
    QTest::newRow("dot names") << FakeDavReplies::listing(FakeDavReplies::response("/dav/a/.", len3) + FakeDavReplies::response("/dav/a/..", len3)
                                          + FakeDavReplies::response("/dav/a/ok.mp3", len3))
                               << QStringList{"/a/ok.mp3|3"};
    QTest::newRow("no multistatus") << QByteArray("<html>hello</html>") << QStringList{"none"};
    QByteArray deep = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>";
    for (int i = 0; i < 100000; ++i)
        deep += "<x>";
    QTest::newRow("100000 nested elements") << deep << QStringList{"none"};
}

void WebdavClientTest::multistatusReading()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, entries);
    const auto read = WebdavClient::parseMultistatus(xml, QStringLiteral("/dav/"));
    // "none" stands for a parse that gives no result, which is different from a row with an empty
    // list, where parsing succeeds and finds no entries.
    if (entries == QStringList{"none"}) {
        QVERIFY(!read);
        return;
    }
    QVERIFY(read);
    QStringList got;
    for (const WebdavEntry_c &e : *read)
        got << e.path + u'|' + QString::number(e.size);
    QCOMPARE(got, entries);
}

// An answer too deep, too large or too slow fails its request and holds nothing for long.
void WebdavClientTest::hostileAnswersAreBounded()
{
    FakeService fake;
    QByteArray deep = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>";
    for (int i = 0; i < 100000; ++i)
        deep += "<x>";
    fake.on("/deep/", FakeDavReplies::multistatus(deep));
    WebdavClient c(fake.url("/"), "u", "p", {});
    QCOMPARE(wait(c.list(QStringLiteral("/deep/"))).kind, DavError::Malformed);

    // The body is 1024 bytes over the list limit. Overwriting its first nine bytes with a
    // nine-character prolog keeps that length.
    QByteArray huge(int(WebdavClient::maxListBytes) + 1024, ' ');
    huge.replace(0, 9, "<?xml ?> ");
    fake.on("/huge/", FakeDavReplies::multistatus(huge));
    const auto tooLarge = wait(c.list(QStringLiteral("/huge/")));
    QCOMPARE(tooLarge.kind, DavError::TooLarge);
    QCOMPARE(tooLarge.tip(), QStringLiteral("服务器返回的内容过大"));
    fake.on("/lyric.lrc", FakeReply::bytes(QByteArray(2048, 'l')));
    // The limit is the caller's for each read: the same 2048 bytes fail at 1024 and arrive whole
    // at 4096.
    QCOMPARE(wait(c.read(QStringLiteral("/lyric.lrc"), 1024)).kind, DavError::TooLarge);
    QCOMPARE(*wait(c.read(QStringLiteral("/lyric.lrc"), 4096)).value, QByteArray(2048, 'l'));

    // a byte a second: the whole answer has its time on the program's clock
    ManualClock clock;
    // Padding brings the answer to at least 4000 bytes, so at this pace it would take over an hour
    // and the deadline must strike first. Since bytes keep arriving, a limit on silence alone
    // would not end it.
    fake.on("/drip/", FakeDavReplies::multistatus(FakeDavReplies::listing(FakeDavReplies::response("/drip/a.mp3", "")).leftJustified(4000, ' ')).dripping(1, 1000));
    std::optional<DavResult<QList<WebdavEntry_c>>> dripped;
    // The lambda is named, not called in place, because its captures live in the lambda object and
    // the coroutine still uses them after it has suspended.
    auto run = [&]() -> QCoro::Task<> { dripped = co_await c.list(QStringLiteral("/drip/")); };
    QCoro::Task<> task = run();
    // This waits in real time until the request has reached the service; only then is the manual
    // clock moved.
    QTRY_COMPARE_WITH_TIMEOUT(fake.count("/drip/"), 1, 20000);
    QVERIFY(stepClockUntil(clock, [&] { return dripped.has_value(); }, 1000));
    QCOMPARE(dripped->kind, DavError::Timeout);
    // The two bounds show that it was the deadline that ended the request: not before it, and less
    // than ten seconds after it on the manual clock.
    QVERIFY(clock.monotonicMs() >= WebdavClient::answerDeadlineMs);
    QVERIFY(clock.monotonicMs() < WebdavClient::answerDeadlineMs + 10000);
}

// A file goes into a folder below one the user may not write to: only what is missing
// is made, from the nearest folder that is there.
void WebdavClientTest::putMakesOnlyMissingFolders()
{
    FakeService fake;
    QStringList asked;
    const auto folder = &FakeDavReplies::folder;
    // The root and /shared/ can be looked at but refuse everything else with 403, so trying to
    // create either of them would be turned down.
    fake.on("/", [&](const FakeRequest &r) {
        asked << r.method + ' ' + r.target;
        return r.method == "PROPFIND" ? folder("/") : FakeReply::html(403, "");
    });
    fake.on("/shared/", [&](const FakeRequest &r) {
        asked << r.method + ' ' + r.target;
        return r.method == "PROPFIND" ? folder("/shared/") : FakeReply::html(403, "");
    });
    // The folder answers 404 until MKCOL has run and is an ordinary folder afterwards, as on a
    // real server.
    bool made = false;
    fake.on("/shared/new/", [&](const FakeRequest &r) {
        asked << r.method + ' ' + r.target;
        if (r.method == "MKCOL") {
            made = true;
            return FakeReply::html(201, "");
        }
        return made ? folder("/shared/new/") : FakeReply::html(404, "");
    });
    fake.on("/shared/new/f.txt", [&](const FakeRequest &r) {
        asked << r.method + ' ' + r.target;
        return FakeReply::html(201, "");
    });
    WebdavClient c(fake.url("/"), "u", "p", {});
    QVERIFY(wait(c.writeBytes(QStringLiteral("/shared/new/f.txt"), "x")));
    // Comparing the whole filtered list proves there was exactly one MKCOL, for the missing
    // folder, and none for the two above it.
    QCOMPARE(asked.filter("MKCOL"), QStringList{"MKCOL /shared/new/"});
    QVERIFY(asked.contains("PUT /shared/new/f.txt"));
}

// With CreateNew a taken name gives Exists and leaves the old bytes in place, while a free name in
// the same folder is written normally.
void WebdavClientTest::createNewNeverReplaces()
{
    QVERIFY(m_dav.putFile(QStringLiteral("keep/01.mp3"), "first"));
    WebdavClient c(m_dav.davUrl(), DavServer::user, DavServer::password, {});
    const auto put = wait(c.writeBytes(QStringLiteral("/keep/01.mp3"), "second", {}, {}, std::nullopt,
                                       WebdavClient::WriteMode::CreateNew));
    QCOMPARE(put.kind, DavError::Exists);
    QCOMPARE(m_dav.davFile(QStringLiteral("keep/01.mp3")), QByteArray("first"));
    QVERIFY(wait(c.writeBytes(QStringLiteral("/keep/02.mp3"), "new", {}, {}, std::nullopt,
                              WebdavClient::WriteMode::CreateNew)));
}

WVN_TEST_MAIN(WebdavClientTest)
#include "webdav_client_test.moc"
