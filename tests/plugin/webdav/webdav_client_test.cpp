// test-label: webdav
#include "support/test_support.h"
#include "support/wait.h"

#include "fakes/fake_service.h"
#include "plugin/webdav/webdav_client.h"
#include "support/apache_dav.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

QStringList names(const QList<WebdavEntry_c> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.path;
    out.sort();
    return out;
}

QString param(const QByteArray &header, const QString &key)
{
    const QRegularExpression re(key + QStringLiteral("=\"?([^\",]*)\"?"));
    return re.match(QString::fromLatin1(header)).captured(1);
}

} // namespace

class WebdavClientTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void operationsOnBasicShare();
    void digestShareAndNonceCount();
    void staleNonceIsRenewed();
    void challengePrefersDigest();
    void tlsPinnedOrRefused();
    void redirectElsewhereGetsNoCredentials();

private:
    ApacheDav m_dav;
};

void WebdavClientTest::initTestCase()
{
    m_dav.enableTls();
    QString error;
    QVERIFY2(m_dav.start(&error), qPrintable(error));
}

void WebdavClientTest::operationsOnBasicShare()
{
    QVERIFY(m_dav.putFile(QStringLiteral("音乐/a b.mp3"), "mp3"));
    QVERIFY(m_dav.putFile(QStringLiteral("音乐/sub/x.flac"), "flac"));
    WebdavClient c(m_dav.davUrl().chopped(1), ApacheDav::user, ApacheDav::password, {}); // no trailing "/"
    QCOMPARE(c.base(), m_dav.davUrl());
    QVERIFY(wait(c.ping()));
    QCOMPARE(c.auth(), WebdavClient::Auth::Basic);

    const auto listed = wait(c.list(QStringLiteral("/音乐")));
    QVERIFY2(listed, qPrintable(listed.error));
    QCOMPARE(names(*listed.value), (QStringList{QStringLiteral("/音乐/a b.mp3"), QStringLiteral("/音乐/sub/")}));
    for (const WebdavEntry_c &e : *listed.value) {
        if (e.isDir)
            QCOMPARE(e.size, 0);
        else
            QCOMPARE(e.size, 3);
    }
    const auto props = wait(c.props(QStringLiteral("/音乐/a b.mp3")));
    QVERIFY(props);
    QCOMPARE(props.value->name, QStringLiteral("a b.mp3"));
    QVERIFY2(props.value->modified.has_value(), qPrintable(props.value->mime));
    QCOMPARE(*wait(c.read(QStringLiteral("/音乐/a b.mp3"))).value, QByteArray("mp3"));

    // mkdir: new, and one that is there
    QVERIFY(wait(c.mkdir(QStringLiteral("/新建"))));
    QVERIFY(wait(c.mkdir(QStringLiteral("/新建"))));
    // a write creates its parents
    QVERIFY(wait(c.writeBytes(QStringLiteral("/深/一/二/f.txt"), "deep", "text/plain")));
    QCOMPARE(m_dav.davFile(QStringLiteral("深/一/二/f.txt")), QByteArray("deep"));
    // a move never overwrites; its target's parent is made
    QVERIFY(wait(c.writeBytes(QStringLiteral("/m/taken.txt"), "taken")));
    QVERIFY(!wait(c.move(QStringLiteral("/深/一/二/f.txt"), QStringLiteral("/m/taken.txt"))));
    QCOMPARE(m_dav.davFile(QStringLiteral("m/taken.txt")), QByteArray("taken"));
    QVERIFY(wait(c.move(QStringLiteral("/深/一/二/f.txt"), QStringLiteral("/m2/新 名.txt"))));
    QCOMPARE(m_dav.davFile(QStringLiteral("m2/新 名.txt")), QByteArray("deep"));
    // delete: present, then gone
    QVERIFY(wait(c.remove(QStringLiteral("/m2/新 名.txt"))));
    QVERIFY(!m_dav.davExists(QStringLiteral("m2/新 名.txt")));
    QVERIFY(wait(c.remove(QStringLiteral("/m2/新 名.txt"))));
    // a missing file reads as an error, wrong credentials fail the ping
    QVERIFY(!wait(c.read(QStringLiteral("/none.txt"))));
    WebdavClient wrong(m_dav.davUrl(), ApacheDav::user, QStringLiteral("nope"), {});
    QVERIFY(!wait(wrong.ping()));
}

void WebdavClientTest::digestShareAndNonceCount()
{
    QVERIFY(m_dav.putDigestFile(QStringLiteral("d/song.mp3"), "digest-bytes"));
    WebdavClient c(m_dav.digestUrl(), ApacheDav::user, ApacheDav::password, {});
    QVERIFY(wait(c.ping()));
    QCOMPARE(c.auth(), WebdavClient::Auth::Digest);
    QCOMPARE(*wait(c.read(QStringLiteral("/d/song.mp3"))).value, QByteArray("digest-bytes"));
    QVERIFY(wait(c.list(QStringLiteral("/d/"))));
    // each value counts the nonce up
    const QString a = c.authorizationFor("GET", c.urlOf(QStringLiteral("/d/song.mp3")));
    const QString b = c.authorizationFor("GET", c.urlOf(QStringLiteral("/d/song.mp3")));
    QVERIFY(param(a.toLatin1(), "nc").toUInt(nullptr, 16) + 1 == param(b.toLatin1(), "nc").toUInt(nullptr, 16));
    QCOMPARE(param(a.toLatin1(), "uri"), QStringLiteral("/digest/d/song.mp3"));
    WebdavClient wrong(m_dav.digestUrl(), ApacheDav::user, QStringLiteral("nope"), {});
    QVERIFY(!wait(wrong.ping()));
}

void WebdavClientTest::staleNonceIsRenewed()
{
    FakeService fake;
    QList<QByteArray> seen;
    int n = 0;
    fake.on("/dav/x", [&](const FakeRequest &r) {
        seen << r.header("authorization");
        ++n;
        if (n == 1)
            return FakeReply::html(401, "").withHeader("WWW-Authenticate", R"(Digest realm="r", nonce="n1", qop="auth")");
        if (n == 3) // the server let the first nonce go stale
            return FakeReply::html(401, "").withHeader("WWW-Authenticate",
                                                       R"(Digest realm="r", nonce="n2", qop="auth", stale=true)");
        return FakeReply::bytes("ok");
    });
    WebdavClient c(fake.url("/dav/"), "u", "p", {});
    QVERIFY(wait(c.read(QStringLiteral("/x"))));
    QVERIFY(wait(c.read(QStringLiteral("/x"))));
    QCOMPARE(seen.size(), 4);
    QVERIFY(seen[0].isEmpty());
    QCOMPARE(param(seen[1], "nonce"), QStringLiteral("n1"));
    QCOMPARE(param(seen[1], "nc"), QStringLiteral("00000001"));
    QCOMPARE(param(seen[2], "nc"), QStringLiteral("00000002"));
    QCOMPARE(param(seen[3], "nonce"), QStringLiteral("n2"));
    QCOMPARE(param(seen[3], "nc"), QStringLiteral("00000001"));
    // the response is the standard one for what was sent
    const QByteArray ha1 = QCryptographicHash::hash("u:r:p", QCryptographicHash::Md5).toHex();
    const QByteArray ha2 = QCryptographicHash::hash("GET:/dav/x", QCryptographicHash::Md5).toHex();
    const QByteArray want = QCryptographicHash::hash(ha1 + ":n1:00000001:" + param(seen[1], "cnonce").toLatin1()
                                                         + ":auth:" + ha2, QCryptographicHash::Md5).toHex();
    QCOMPARE(param(seen[1], "response").toLatin1(), want);
}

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
    QVERIFY(wait(c.read(QStringLiteral("/y"))));
    QVERIFY(seen.last().startsWith("Digest "));
    QCOMPARE(param(seen.last(), "nonce"), QStringLiteral("q"));
}

void WebdavClientTest::tlsPinnedOrRefused()
{
    QVERIFY(m_dav.putDigestFile(QStringLiteral("t/a.mp3"), "tls"));
    const QString share = m_dav.tlsOrigin() + QStringLiteral("/digest/");
    // not trusted by the platform and not pinned: refused
    WebdavClient unpinned(share, ApacheDav::user, ApacheDav::password, {});
    QVERIFY(!wait(unpinned.ping()));
    WebdavClient otherPin(share, ApacheDav::user, ApacheDav::password, QStringLiteral("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----"));
    QVERIFY(!wait(otherPin.ping()));
    // the exact certificate, with its line ends as a text box may give them
    QString pem = QString::fromLatin1(m_dav.certPem());
    pem.replace(u'\n', QStringLiteral("\r\n"));
    WebdavClient pinned(share, ApacheDav::user, ApacheDav::password, pem);
    QVERIFY(wait(pinned.ping()));
    QCOMPARE(*wait(pinned.read(QStringLiteral("/t/a.mp3"))).value, QByteArray("tls"));
}

void WebdavClientTest::redirectElsewhereGetsNoCredentials()
{
    FakeService other;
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
        return FakeReply::redirect(other.url("/moved"));
    });
    WebdavClient c(home.url("/dav/"), "u", "p", {});
    const auto got = wait(c.read(QStringLiteral("/x")));
    QCOMPARE(*got.value, QByteArray("there"));
    QVERIFY(homeAuth.last().startsWith("Basic "));
    QVERIFY(otherAuth.isEmpty());
    QVERIFY(c.authorizationFor("GET", QUrl(other.url("/x"))).isEmpty());
}

WVN_TEST_MAIN(WebdavClientTest)
#include "webdav_client_test.moc"
