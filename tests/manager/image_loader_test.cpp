// test-label: images
#include "support/test_support.h"
#include "support/wait.h"

#include "entity/src_image_extend.h"
#include "fakes/fake_service.h"
#include "manager/image_crop.h"
#include "manager/image_loader.h"
#include "manager/media_coder.h"
#include "manager/net_manager.h"
#include "plugin/webdav/webdav_client.h"
#include "support/apache_dav.h"
#include "support/file_fixture.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QQuickTextureFactory>
#include <QScopeGuard>
#include <QSignalSpy>

namespace {

// Two colours side by side: left red, right blue.
QImage halves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    // With an odd width the spare column goes to the blue half: for w = 5, columns 0 and 1 are red
    // and 2 to 4 are blue.
    p.fillRect(0, 0, w / 2, h, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    return image;
}

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer b(&out);
    // The writer needs a device that is already open for writing; the bytes land in out through
    // the buffer.
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, format).write(image);
    return out;
}

// A JPEG whose EXIF orientation says "turn 90° clockwise to show" (6).
QByteArray exifRotatedJpeg(const QImage &stored)
{
    const QByteArray jpeg = encode(stored, "jpeg");
    // The lengths are given explicitly here and below because the data holds zero bytes, at which
    // a plain C string would end.
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                           // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12); // Orientation, SHORT, 1, 6
    tiff += QByteArray("\0\0\0\0", 4);                         // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment's length counts its own two bytes but not the marker. Here the payload is 6 +
    // 8 + 2 + 12 + 4 = 32 bytes, so len is 34, written high byte first as 0 and 34.
    const int len = int(payload.size()) + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1 += char(len >> 8);
    app1 += char(len & 0xFF);
    app1 += payload;
    // The segment goes right after the two bytes that start a JPEG file, ahead of the segments the
    // encoder wrote.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// Compares by channel with room for the losses of JPEG and of GIF palettes. Pure red and pure blue
// differ by 255 in two channels, so a difference below 40 cannot confuse them. Alpha is not
// compared.
bool near(QRgb a, QColor b)
{
    return qAbs(qRed(a) - b.red()) < 40 && qAbs(qGreen(a) - b.green()) < 40 && qAbs(qBlue(a) - b.blue()) < 40;
}

// Stands in for the store of WebDAV connections. It ignores which connection a source names and
// answers with the one client the test has set, or with nothing when none is set.
class Webdav : public IWebdavClientsPort {
public:
    std::optional<Client> client;
    QCoro::Task<std::optional<Client>> getClient(WebdavSrc_c, bool) override
    {
        std::optional<Client> answer = client;
        co_return answer;
    }
    // as the store reads a connection's file: through a client of the connection
    QCoro::Task<std::optional<QByteArray>> readFile(WebdavSrc_c source, qint64 maxBytes) override
    {
        // Without a client there is nothing to read through, which is the "no connection" case of
        // failuresAreReported().
        if (!client)
            co_return std::nullopt;
        WebdavClient dav(client->base, client->username, client->password, client->pinnedPem);
        auto reading = dav.read(source.info->path, maxBytes);
        const DavResult<QByteArray> read = co_await reading;
        // Only the value is passed on; the reason for a failed read does not reach the caller.
        co_return read.value;
    }
};

// What the engine gets from the provider for a URL made by WvnImageSource_c::url.
struct Served {
    // Null when the request failed or timed out; the tests read it together with error, which is
    // empty on success.
    QImage image;
    QString error;
};

// Plays the engine's part: it makes the image's URL, cuts off the scheme and provider name, asks a
// provider for the rest and waits for the response to finish. A size left out is passed as an
// invalid QSize, which asks for no particular size.
Served request(const MySrcImage_c &image, QSize size = QSize())
{
    WvnImageProvider provider;
    const QString id = WvnImageSource_c::url(image).mid(QStringLiteral("image://src/").size());
    // Declared after the provider, so the response is destroyed before the provider that made it.
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, size));
    // The spy counts only what is emitted after it is connected, so this relies on finished()
    // coming later from the event loop and not during the request.
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    if (!finished.wait(15000))
        return {QImage(), QStringLiteral("timed out")};
    std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
    // A response without a texture factory gives a null image, and its error text says why.
    return {factory ? factory->image() : QImage(), response->errorString()};
}

MySrcImage_c src(const QString &text, MySrcType_e kind)
{
    return MySrcImage_c(text, MySrcInfo_c(kind));
}

// Builds the text form of a WebDAV source, whose path is either below the connection or a full
// address. The path goes into the JSON unescaped, so it must not hold quotes or backslashes.
// Percent codes such as "%20" survive because arg() runs only once.
QString webdavText(const QString &path)
{
    return QStringLiteral("{\"type\":\"myid\",\"path\":\"%1\"}1").arg(path);
}

} // namespace

// Runs the image loader against real local servers: a fake HTTP service that records its requests,
// and an Apache server for WebDAV. Most tests go through request(), so planning, download and
// decoding are checked together as a view would use them. The loader, the WebDAV port and the
// cache path hook are process-wide, so initTestCase() points them at this object's members and its
// temporary folder.
class ImageLoaderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void urlRoundTrip();
    void planByKind_data();
    void planByKind();
    void networkKindsSendTheirHeaders_data();
    void networkKindsSendTheirHeaders();
    void downloadsAreCached();
    void failuresAreReported();
    void webdavOnApache();
    void credentialsStayWithTheirOrigin();
    void exifOrientationAndSizedDecode();
    void cropsStillAndAnimatedPictures();
    void cancelledRequestFinishesOnce();
    void roundedPictures();

private:
    // Made anew for each test, so the request counts start at zero and replies set by one test do
    // not reach the next.
    std::unique_ptr<FakeService> m_fake;
    // Registered by address in initTestCase(), so it has to be unregistered before this object
    // goes.
    Webdav m_webdav;
    ApacheDav m_dav;
    QTemporaryDir m_dir;
    QByteArray m_png;
};

void ImageLoaderTest::initTestCase()
{
    QString error;
    QVERIFY2(m_dav.start(&error), qPrintable(error));
    // 40 by 20 pixels, red on the left and blue on the right; PNG keeps the colours exact.
    m_png = encode(halves(40, 20), "png");
    WvnNetManager_c::setWebdavClientsPort(&m_webdav);
    // Maps a cache key to a file below the temporary folder, which is how the key "k1" finds
    // cache/k1. The lambda holds this object's pointer, so cleanupTestCase() replaces it with an
    // empty one.
    MySrcImageExtend_c::setImageCachePath([this](const QString &key) -> std::optional<QString> {
        return m_dir.path() + QStringLiteral("/cache/") + key;
    });
    // Keeps downloads in this run's own folder, so that a picture cached by an earlier run cannot
    // hide a missing request.
    WvnImageLoader_c::to().setDiskCacheDir(m_dir.path() + QStringLiteral("/net"));
}

void ImageLoaderTest::cleanupTestCase()
{
    WvnNetManager_c::setWebdavClientsPort(nullptr);
    MySrcImageExtend_c::setImageCachePath({});
}

void ImageLoaderTest::init()
{
    m_fake = std::make_unique<FakeService>();
    m_fake->on("/a.png", FakeReply::bytes(m_png, "image/png"));
    // A test that needs a connection sets its own; without this, the client of the test before
    // would still answer.
    m_webdav.client.reset();
}

void ImageLoaderTest::cleanup()
{
    m_fake.reset();
}

void ImageLoaderTest::urlRoundTrip()
{
    // The name holds a space, "#", "?", "%" and letters outside ASCII: unescaped, "#" would start
    // a fragment and "?" a query, and the rest of the name would be lost.
    const MySrcImage_c image = src(QStringLiteral("/音乐/a b#?%.jpg"), MySrcType_e::Local);
    const QString url = WvnImageSource_c::url(image);
    QVERIFY(url.startsWith(QStringLiteral("image://src/%7B")));
    const QUrl parsed(url);
    QVERIFY(parsed.isValid());
    QCOMPARE(WvnImageSource_c::fromId(url.mid(12)), image);
    QCOMPARE(WvnImageSource_c::url(MySrcImage_c()), QStringLiteral("image://src/"));
}

void ImageLoaderTest::planByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("target");
    const QString url = QStringLiteral("https://x.test/a.jpg");
    const auto N = int(WvnImagePlan::Way::Network), F = int(WvnImagePlan::Way::File), A = int(WvnImagePlan::Way::Asset);
    // The expected target wherever a source is refused or cannot be planned synchronously: such a
    // source leads to the default picture and not to an empty plan.
    const QString def = WvnImageSource_c::defaultAsset;
    QTest::newRow("Bili") << int(MySrcType_e::Bili) << url << N << url;
    QTest::newRow("UrlLink") << int(MySrcType_e::UrlLink) << url << N << url;
    QTest::newRow("MyId") << int(MySrcType_e::MyId) << url << N << url;
    QTest::newRow("Undefined") << int(MySrcType_e::Undefined) << url << N << url;
    QTest::newRow("MyLink") << int(MySrcType_e::MyLink) << url << N << url;
    QTest::newRow("MyCos") << int(MySrcType_e::MyCos) << url << N << url;
    QTest::newRow("Local") << int(MySrcType_e::Local) << "/p/a.jpg" << F << "/p/a.jpg";
    QTest::newRow("LocalCache") << int(MySrcType_e::LocalCache) << "/p/a.jpg" << F << "/p/a.jpg";
    QTest::newRow("Asset") << int(MySrcType_e::Asset) << "images/write.png" << A << "images/write.png";
    QTest::newRow("AliDrive") << int(MySrcType_e::AliDrive) << url << A << def;
    QTest::newRow("BaiduPan") << int(MySrcType_e::BaiduPan) << url << A << def;
    // The synchronous plan gives the default picture for a WebDAV source; webdavOnApache() loads
    // this kind through the provider instead.
    QTest::newRow("Webdav sync") << int(MySrcType_e::Webdav) << webdavText("/a.jpg") << A << def;
    QTest::newRow("Disable") << int(MySrcType_e::Disable) << url << A << def;
    QTest::newRow("empty") << int(MySrcType_e::UrlLink) << "" << A << def;
    // texts from outside never leave their place
    QTest::newRow("Local relative") << int(MySrcType_e::Local) << "a.jpg" << A << def;
    QTest::newRow("Local with ..") << int(MySrcType_e::Local) << "/p/../etc/passwd" << A << def;
    QTest::newRow("LocalCache with ..") << int(MySrcType_e::LocalCache) << "/p/..\\..\\x" << A << def;
    QTest::newRow("LocalCacheId with ..") << int(MySrcType_e::LocalCacheId) << ".." << A << def;
    QTest::newRow("LocalCacheId with /") << int(MySrcType_e::LocalCacheId) << "a/b" << A << def;
    QTest::newRow("LocalCacheId with \\") << int(MySrcType_e::LocalCacheId) << "a\\b" << A << def;
}

void ImageLoaderTest::planByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, way);
    QFETCH(QString, target);
    const WvnImagePlan plan = WvnImageSource_c::plan(src(text, MySrcType_e(kind)));
    QCOMPARE(int(plan.way), way);
    QCOMPARE(plan.target, target);
    // a kind chosen synchronously is chosen the same way asynchronously
    if (!WvnImageSource_c::isAsyncKind(MySrcType_e(kind))) {
        const WvnImagePlan async = wait(WvnImageSource_c::planAsync(src(text, MySrcType_e(kind))));
        QCOMPARE(int(async.way), way);
        QCOMPARE(async.target, target);
        QCOMPARE(async.headers.size(), plan.headers.size());
    }
}

void ImageLoaderTest::networkKindsSendTheirHeaders_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("present"); // name=value, or name alone for any value
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("Bili") << int(MySrcType_e::Bili) << QStringList{"Referer"}
                          << QStringList{"Authorization"};
    QTest::newRow("MyLink") << int(MySrcType_e::MyLink) << QStringList{"Referer", "Origin"} << QStringList{};
    QTest::newRow("MyCos") << int(MySrcType_e::MyCos) << QStringList{"Referer", "Origin"} << QStringList{};
    QTest::newRow("UrlLink") << int(MySrcType_e::UrlLink) << QStringList{} << QStringList{"Referer", "Origin"};
    QTest::newRow("Undefined") << int(MySrcType_e::Undefined) << QStringList{} << QStringList{"Referer", "Origin"};
}

void ImageLoaderTest::networkKindsSendTheirHeaders()
{
    QFETCH(int, kind);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const QString url = m_fake->url("/a.png");
    // The plan's own headers serve as the expected values, so the test shows that what was planned
    // is what reaches the server.
    const auto expected = WvnImageSource_c::plan(src(url, MySrcType_e(kind))).headers;
    const Served got = request(src(url, MySrcType_e(kind)));
    QVERIFY2(!got.image.isNull(), qPrintable(got.error));
    QCOMPARE(got.image.size(), QSize(40, 20));
    // One picture must cost exactly one request, with no probe or repeat.
    QCOMPARE(m_fake->count("/a.png"), 1);
    const FakeRequest r = m_fake->requestsTo("/a.png").first();
    for (const QString &p : present) {
        const QStringList nv = p.split(u'=');
        QVERIFY2(r.hasHeader(nv[0].toUtf8()), qPrintable(p));
        // A value may itself hold "=": "a=b=c" is split into three parts, and joining all but the
        // first gives back "b=c".
        if (nv.size() > 1)
            QCOMPARE(QString::fromUtf8(r.header(nv[0].toUtf8())), nv.mid(1).join(u'='));
        QCOMPARE(QString::fromUtf8(r.header(nv[0].toUtf8())), expected.value(nv[0]).value_or(QString()));
    }
    for (const QString &a : absent)
        QVERIFY2(!r.hasHeader(a.toUtf8()), qPrintable(a));
}

void ImageLoaderTest::downloadsAreCached()
{
    // The max-age lets the stored reply be reused for an hour without asking the server again.
    m_fake->on("/c.png", FakeReply::bytes(m_png, "image/png").withHeader("Cache-Control", "max-age=3600"));
    const MySrcImage_c image = src(m_fake->url("/c.png"), MySrcType_e::UrlLink);
    QVERIFY(!request(image).image.isNull());
    // The other size makes this a different decode of the same download: the count of 1 below
    // shows that the stored bytes are reused for both sizes.
    QVERIFY(!request(image, QSize(10, 10)).image.isNull());
    QCOMPARE(m_fake->count("/c.png"), 1);
}

void ImageLoaderTest::failuresAreReported()
{
    // The reply succeeds and claims to be a PNG, so the failure can only come from decoding,
    // unlike the missing file's.
    m_fake->on("/bad.png", FakeReply::bytes("not a picture", "image/png"));
    writeTestFile(m_dir.path() + "/cache/k1", m_png);
    // the songs behind two covers not made yet: a local file that holds no picture, a stream
    writeTestFile(m_dir.path() + "/plain.mp3", "no picture in here");
    const QString plain = m_dir.path() + "/plain.mp3";
    // The path is captured by value because the coder keeps this function beyond the statement.
    // Keys without an owner, such as "k1", get no song.
    WvnMediaCoder_c::to().setLocalCoverOwner([plain](const QString &key) -> std::optional<SongAudioSrc_c> {
        if (key == QLatin1String("no-cover"))
            return SongAudioSrc_c(plain, SongAudioSrcInfo_c(MySrcType_e::Local));
        if (key == QLatin1String("stream-cover"))
            return SongAudioSrc_c(QStringLiteral("http://127.0.0.1:1/s.mp3"), SongAudioSrcInfo_c(MySrcType_e::UrlLink));
        return std::nullopt;
    });
    // A failed check returns from the test at once, so the owner is removed by a guard and not by
    // a last line that might be skipped.
    const auto noOwner = qScopeGuard([] { WvnMediaCoder_c::to().setLocalCoverOwner({}); });
    struct Case {
        MySrcImage_c image;
        bool loads;
    };
    const QList<Case> cases = {
        {src(m_fake->url("/missing.png"), MySrcType_e::UrlLink), false},
        {src(m_fake->url("/bad.png"), MySrcType_e::UrlLink), false},
        {src(m_dir.path() + "/none.png", MySrcType_e::Local), false},
        {src("file:///etc/hostname", MySrcType_e::UrlLink), false}, // no web address: no local file either
        {src("k1", MySrcType_e::LocalCacheId), true},
        {src("no-cover", MySrcType_e::LocalCacheId), true},  // a local song without a picture: its placeholder
        {src("stream-cover", MySrcType_e::LocalCacheId), false}, // a stream's: the now-playing page extracts it
        {src("images/music_icon.png", MySrcType_e::Asset), true},
        {src(m_fake->url("/a.png"), MySrcType_e::AliDrive), false}, // nothing asked of the network
        {src(webdavText("/a.png"), MySrcType_e::Webdav), false},    // no connection
        {MySrcImage_c(), true},                                    // the default picture
    };
    for (const Case &c : cases) {
        const Served got = request(c.image);
        // The image and the error must agree: a load gives an image and no error text, a failure
        // gives a null image and some error text.
        QVERIFY2(got.image.isNull() != c.loads, qPrintable(c.image.toString()));
        QVERIFY2(got.error.isEmpty() == c.loads, qPrintable(got.error));
    }
    // Two of the cases name a.png through kinds that must not fetch it, so a single request here
    // would mean that one of them went to the network.
    QCOMPARE(m_fake->count("/a.png"), 0);
}

void ImageLoaderTest::webdavOnApache()
{
    // The name has a letter outside ASCII and a space, so the loader must encode it once for a
    // plain path and not a second time for the full address.
    QVERIFY(m_dav.putFile(QStringLiteral("图/a b.png"), m_png));
    m_webdav.client = IWebdavClientsPort::Client{m_dav.davUrl(), IWebdavClientsPort::Auth::Basic,
                                                 ApacheDav::user, ApacheDav::password, {}};
    // a path under the connection, and the same file as a full address of the same server
    for (const QString &path : {QStringLiteral("/图/a b.png"), QStringLiteral("图/a b.png"),
                                m_dav.davUrl() + QStringLiteral("%E5%9B%BE/a%20b.png")}) {
        const Served got = request(src(webdavText(path), MySrcType_e::Webdav));
        QVERIFY2(!got.image.isNull(), qPrintable(path + u' ' + got.error));
    }
    // every file that came was asked for with the credentials
    const QStringList log = m_dav.waitLog([](const QStringList &l) { return l.filter(QStringLiteral(" 200 ")).size() >= 3; });
    QVERIFY2(log.filter(QStringLiteral(" 200 ")).size() == 3 && log.filter(QStringLiteral(" 200 dav")).size() == 3,
             qPrintable(log.join(u'\n')));
    m_webdav.client->password = QStringLiteral("wrong");
    // The same path was loaded a moment ago with the right password; the refusal shows that a copy
    // fetched then is not handed out now.
    const Served refused = request(src(webdavText("/图/a b.png"), MySrcType_e::Webdav));
    QVERIFY(refused.image.isNull());
    QVERIFY(!refused.error.isEmpty());
}

void ImageLoaderTest::credentialsStayWithTheirOrigin()
{
    m_webdav.client = IWebdavClientsPort::Client{m_dav.davUrl(), IWebdavClientsPort::Auth::Basic,
                                                 ApacheDav::user, ApacheDav::password, {}};
    // The server's port is reused in the addresses below, so that those cases differ from the
    // connection in the scheme or the host alone.
    const QString port = QString::number(QUrl(m_dav.origin()).port());
    const auto access = [](const QString &path) {
        return wait(WvnNetManager_c::getWebdavAccess(WebdavSrc_c::fromString(webdavText(path))));
    };
    struct Case {
        QString path;
        bool authorised;
    };
    const QList<Case> cases = {
        {QStringLiteral("/x.png"), true},
        {m_dav.davUrl() + "x.png", true},
        {QStringLiteral("HTTP://127.0.0.1:") + port + "/other/x.png", true}, // same origin, other folder
        {QStringLiteral("https://127.0.0.1:") + port + "/dav/x.png", false}, // other scheme
        {QStringLiteral("http://localhost:") + port + "/dav/x.png", false},  // other host
        {m_fake->url("/dav/x.png"), false},                                  // other port
    };
    for (const Case &c : cases) {
        const auto got = access(c.path);
        // Access is granted for a foreign address too; what must be missing there is only the
        // authorization header.
        QVERIFY2(got, qPrintable(c.path));
        QVERIFY2(got->headers.contains(QStringLiteral("authorization")) == c.authorised, qPrintable(c.path));
    }
    // and through the provider: the other server sees no credentials at all
    const Served got = request(src(webdavText(m_fake->url("/a.png")), MySrcType_e::Webdav));
    QVERIFY2(!got.image.isNull(), qPrintable(got.error));
    // Looks at the request as the other server received it, so a header added later than the plan
    // would show here as well.
    QVERIFY(!m_fake->requestsTo("/a.png").first().hasHeader("Authorization"));
    QVERIFY(!wait(WvnNetManager_c::getWebdavHeaders(src(webdavText(m_fake->url("/a.png")), MySrcType_e::Webdav))));
}

void ImageLoaderTest::exifOrientationAndSizedDecode()
{
    // stored 40x20 red|blue; shown turned: 20x40, red above blue
    const QString path = m_dir.path() + QStringLiteral("/turned.jpg");
    // Only the EXIF tag asks for the turn; the stored pixels stay 40 by 20, so a decoder that
    // ignores the tag fails the size check below.
    writeTestFile(path, exifRotatedJpeg(halves(40, 20)));
    const Served full = request(src(path, MySrcType_e::Local));
    QVERIFY2(!full.image.isNull(), qPrintable(full.error));
    QCOMPARE(full.image.size(), QSize(20, 40));
    // The quarter turn clockwise brings the left edge to the top, so red fills rows 0 to 19 and
    // blue rows 20 to 39.
    QVERIFY(near(full.image.pixel(10, 5), Qt::red));
    QVERIFY(near(full.image.pixel(10, 35), Qt::blue));
    // decoded at the size shown, covering it, never larger than stored
    QCOMPARE(request(src(path, MySrcType_e::Local), QSize(10, 10)).image.size(), QSize(10, 20));
    // Here the height decides: the larger of 5/20 and 40/40 is 1, so the picture keeps its full
    // size.
    QCOMPARE(request(src(path, MySrcType_e::Local), QSize(5, 40)).image.size(), QSize(20, 40));
    // Covering this size would need a factor of 20; it stops at 1, because enlarging would add no
    // detail.
    QCOMPARE(request(src(path, MySrcType_e::Local), QSize(400, 400)).image.size(), QSize(20, 40));

    // the crop works on the picture as shown; parts of pixels are cut off
    const QByteArray raw = readTestFile(path);
    const auto top = WvnImageCrop_c::apply(raw, {QRectF(0, 0, 20.9, 20.9), 0});
    QVERIFY(top);
    QVERIFY(top->startsWith("\xFF\xD8")); // JPEG
    const QImage topImage = QImage::fromData(*top);
    QCOMPARE(topImage.size(), QSize(20, 20));
    QVERIFY(near(topImage.pixel(10, 10), Qt::red));
    // The rectangle is the lower, blue half of the turned picture; in stored coordinates it would
    // lie outside the 20 rows.
    const auto turned = WvnImageCrop_c::apply(raw, {QRectF(0, 20, 20, 20), 90});
    QVERIFY(turned);
    QVERIFY(near(QImage::fromData(*turned).pixel(10, 10), Qt::blue));
    // a rectangle taken on a picture shown at half size
    QCOMPARE(WvnImageCrop_c::toEncoded(QRectF(1, 2, 5, 10), QSize(10, 20), QSize(20, 40)), QRectF(2, 4, 10, 20));
    QString error;
    // The rectangle lies wholly outside the 20 by 40 picture, so nothing is left to cut and the
    // caller gets no bytes but an error text.
    QVERIFY(!WvnImageCrop_c::apply(raw, {QRectF(100, 100, 5, 5), 0}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!WvnImageCrop_c::apply("not a picture", {}, &error));
}

void ImageLoaderTest::cropsStillAndAnimatedPictures()
{
    // three frames of three colours, each with its own delay
    QList<QImage> frames;
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    for (const QColor &c : colours) {
        QImage f(30, 30, QImage::Format_ARGB32);
        f.fill(c);
        // The white corner shows later which way a frame was turned. The painter is a temporary
        // that ends with this statement, so it no longer holds the image when the frame is copied
        // into the list.
        QPainter(&f).fillRect(0, 0, 10, 10, Qt::white);
        frames << f;
    }
    QString error;
    // GIF stores delays in hundredths of a second, so multiples of 10 ms such as these come back
    // unchanged.
    const QByteArray gif = WvnImageCrop_c::encodeGif(frames, {100, 200, 300}, &error);
    QVERIFY2(gif.startsWith("GIF89a"), qPrintable(error));
    const WvnImageCrop_c::Frames read = WvnImageCrop_c::decodeFrames(gif);
    QCOMPARE(read.images.size(), 3);
    QCOMPARE(read.delaysMs, (QList<int>{100, 200, 300}));

    // The cut starts at (10, 10), just past the white corner, so the middle pixel of each 15 by 12
    // result shows its frame's colour.
    const auto cut = WvnImageCrop_c::apply(gif, {QRectF(10, 10, 15, 12), 0}, &error);
    QVERIFY2(cut, qPrintable(error));
    QVERIFY(cut->startsWith("GIF89a"));
    const WvnImageCrop_c::Frames back = WvnImageCrop_c::decodeFrames(*cut);
    QCOMPARE(back.images.size(), 3);
    QCOMPARE(back.delaysMs, (QList<int>{100, 200, 300}));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(back.images[i].size(), QSize(15, 12));
        QVERIFY(near(back.images[i].pixel(7, 6), colours[i]));
    }
    // a quarter turn (the crop page's rotate button) turns every frame after the cut
    const auto turned = WvnImageCrop_c::apply(gif, {QRectF(0, 0, 30, 30), 90}, &error);
    QVERIFY2(turned, qPrintable(error));
    const WvnImageCrop_c::Frames turnedBack = WvnImageCrop_c::decodeFrames(*turned);
    QCOMPARE(turnedBack.images.size(), 3);
    // A clockwise turn sends (x, y) to (29 - y, x), so the white square moves to columns 20 to 29
    // of rows 0 to 9: (25, 4) is white and (4, 4) has the frame's colour.
    for (int i = 0; i < 3; ++i) // the white corner moved from the top left to the top right
        QVERIFY(near(turnedBack.images[i].pixel(25, 4), Qt::white) && near(turnedBack.images[i].pixel(4, 4), colours[i]));
    QImage wide(40, 20, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    // A still picture goes in and comes out as JPEG, not GIF, and the three-quarter turn swaps its
    // sides from 40 by 20 to 20 by 40.
    const auto still = WvnImageCrop_c::apply(WvnImageCrop_c::encodeJpeg(wide), {QRectF(0, 0, 40, 20), 270}, &error);
    QVERIFY2(still && still->startsWith("\xFF\xD8"), qPrintable(error));
    QCOMPARE(QImage::fromData(*still).size(), QSize(20, 40));

    // the provider shows an animated picture's first frame
    const QString path = m_dir.path() + QStringLiteral("/a.gif");
    writeTestFile(path, *cut);
    const Served shown = request(src(path, MySrcType_e::Local));
    QCOMPARE(shown.image.size(), QSize(15, 12));
    QVERIFY(near(shown.image.pixel(7, 6), Qt::red));
}

void ImageLoaderTest::cancelledRequestFinishesOnce()
{
    // The server takes this request but never answers, so the download is still running when it is
    // cancelled.
    m_fake->on("/slow.png", FakeReply::silent());
    WvnImageProvider provider;
    const QString id = WvnImageSource_c::url(src(m_fake->url("/slow.png"), MySrcType_e::UrlLink)).mid(12);
    auto *response = provider.requestImageResponse(id, QSize());
    QSignalSpy finished(response, &QQuickImageResponse::finished);
    // Waits until the request has reached the server; cancelling earlier might only test a
    // download that had not begun.
    QTRY_COMPARE(m_fake->count("/slow.png"), 1);
    response->cancel();
    // No event loop runs between the cancel and this check, so finished() must be emitted within
    // cancel() itself, and once.
    QCOMPARE(finished.size(), 1);
    delete response; // the engine lets go; the late answer must find nothing
    m_fake.reset();  // ends the download with an error
    // Lets the event loop deliver the error of the broken download; code that still used the
    // deleted response would run here.
    QTest::qWait(50);
}

// Scenes without shader masks get pictures clipped round by the "round" provider,
// which takes every URL the round views feed it.
void ImageLoaderTest::roundedPictures()
{
    // Undoes roundedUrl(): it strips the provider's prefix, lets fromRoundId() split off the
    // radius, and decodes the second part as an ordinary image id. It gives nothing if a step does
    // not fit.
    const auto locatorOf = [](const QString &url) -> std::optional<MySrcImage_c> {
        if (!url.startsWith(QStringLiteral("image://round/")))
            return std::nullopt;
        const auto parsed = WvnImageSource_c::fromRoundId(url.mid(QStringLiteral("image://round/").size()));
        if (!parsed)
            return std::nullopt;
        return WvnImageSource_c::fromId(parsed->second);
    };
    const MySrcImage_c cover = src(QStringLiteral("https://img.test/a b.png"), MySrcType_e::MyLink);
    // The forms of URL a round view may be given, with the source each must lead to. The file
    // URL's "%20" has to be decoded, as a local path holds a real space.
    const struct {
        QString url;
        MySrcImage_c want;
    } kinds[] = {
        {WvnImageSource_c::url(cover), cover},
        {QStringLiteral("qrc:/assets/images/music_icon.png"), src(QStringLiteral("images/music_icon.png"), MySrcType_e::Asset)},
        {QStringLiteral("file:///tmp/a%20b.png"), src(QStringLiteral("/tmp/a b.png"), MySrcType_e::Local)},
        {QStringLiteral("https://img.test/u.png"), src(QStringLiteral("https://img.test/u.png"), MySrcType_e::UrlLink)},
    };
    for (const auto &k : kinds) {
        const auto got = locatorOf(WvnImageSource_c::roundedUrl(k.url, 0.25));
        QVERIFY2(got, qPrintable(k.url));
        QCOMPARE(got->toString(), k.want.toString());
    }
    // nothing to clip, or no way to load it: as given
    for (const QString &url : {QString(), QStringLiteral("data:image/png;base64,AAAA"), QStringLiteral("qrc:/other.png")})
        QCOMPARE(WvnImageSource_c::roundedUrl(url, 0.25), url);
    // A radius of 0 clips nothing, so the URL is returned unchanged and the round provider is not
    // involved.
    QCOMPARE(WvnImageSource_c::roundedUrl(WvnImageSource_c::url(cover), 0), WvnImageSource_c::url(cover));
    // The radius is a fraction of the side, and 0.5 already makes a circle, so 3 is cut down to
    // 0.5 and written with four decimals.
    QVERIFY(WvnImageSource_c::roundedUrl(WvnImageSource_c::url(cover), 3).startsWith(QStringLiteral("image://round/0.5000/")));
    // Rejected ids: no radius at all, an empty one, one above 0.5, and NaN, which compares false
    // with both bounds and would pass a check that only looks for values outside them.
    for (const QString &id : {QStringLiteral("x"), QStringLiteral("/x"), QStringLiteral("0.7/x"), QStringLiteral("nan/x")})
        QVERIFY2(!WvnImageSource_c::fromRoundId(id), qPrintable(id));

    // a wide picture (red left, blue right) as a circle of 20 px: cropped around its middle
    const QString file = m_dir.filePath(QStringLiteral("halves.png"));
    writeTestFile(file, m_png);
    WvnRoundImageProvider provider;
    const QString url = WvnImageSource_c::roundedUrl(QUrl::fromLocalFile(file).toString(), 0.5);
    std::unique_ptr<QQuickImageResponse> response(
        provider.requestImageResponse(url.mid(QStringLiteral("image://round/").size()), QSize(20, 20)));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    QVERIFY(finished.wait(15000));
    std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
    const QImage round = factory->image();
    QCOMPARE(round.size(), QSize(20, 20));
    // The corners of the square lie outside the circle, so they must be fully transparent.
    QCOMPARE(qAlpha(round.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(round.pixel(19, 19)), 0);
    // The 40 by 20 picture already has the height of 20, so only its columns 10 to 29 remain. The
    // colours meet at column 20, which is column 10 of the result: 4 falls in the red part and 15
    // in the blue.
    QVERIFY(near(round.pixel(4, 10), Qt::red));
    QVERIFY(near(round.pixel(15, 10), Qt::blue));

    std::unique_ptr<QQuickImageResponse> bad(provider.requestImageResponse(QStringLiteral("x"), QSize(20, 20)));
    // An id that cannot be parsed carries its error from the start, with no wait for finished().
    QVERIFY(!bad->errorString().isEmpty());
}

WVN_TEST_MAIN(ImageLoaderTest)
#include "image_loader_test.moc"
