// test-label: cache
#include "quillon/util/logger.h"
#include "support/test_support.h"

#include "entity/src_image_extend.h"
#include "quillon/util/assets.h"
#include "quillon/util/files.h"
#include "quillon/util/json.h"

#include <QFile>

#include <qcoro/qcorotask.h>

namespace {

// toUri is a coroutine. waitFor runs an event loop until it has finished, so the tests can treat
// it as an ordinary call.
std::optional<QUrl> uriOf(MySrcType_e kind, const QString &text)
{
    return QCoro::waitFor(MySrcImageExtend_c::toUri(MySrcImage_c(text, MySrcInfo_c(kind))));
}

QString webdavText(const QString &connection, const QString &path)
{
    return WebdavSrc_c(connection, WebdavSrcInfo_c(MySrcType_e::MyId, path)).toString();
}

} // namespace

// Qt Test calls init and cleanup around each test function, and for a test with data around each
// row. The folder in m_dir belongs to the test object instead, so files made by one test stay
// until the program ends.
class SrcImageExtendTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void locatorOperations();
    void buildImageSrc_data();
    void buildImageSrc();
    void localFiles();
    void assetIsDataUri();
    void webdav_data();
    void webdav();
    void otherKindsParseTheirText_data();
    void otherKindsParseTheirText();

private:
    QTemporaryDir m_dir;
};

void SrcImageExtendTest::init()
{
    const QString cacheDir = m_dir.path() + "/image";
    // The folder is captured by value because the function is stored and called long after init
    // has returned. A key that is no plain file name gives no path, and toUri then has nothing to
    // look for.
    MySrcImageExtend_c::setImageCachePath([cacheDir](const QString &key) -> std::optional<QString> {
        if (!MyFiles::isSafeFileName(key))
            return std::nullopt;
        return cacheDir + "/" + key;
    });
    // Just connection 7 is known. Its base ends in two slashes so that the joining can be tested.
    // The locator is a by-value parameter, which the coroutine keeps in its own frame if it is
    // suspended.
    MySrcImageExtend_c::setWebdavClientBase([](WebdavSrc_c locator) -> QCoro::Task<std::optional<QString>> {
        if (locator.src == QLatin1String("7"))
            co_return QStringLiteral("http://dav.example:8080/root//");
        co_return std::nullopt;
    });
}

void SrcImageExtendTest::cleanup()
{
    // Both functions are static state of MySrcImageExtend_c; emptying them keeps one test's
    // functions from being used by the next.
    MySrcImageExtend_c::setImageCachePath({});
    MySrcImageExtend_c::setWebdavClientBase({});
}

// The plain and the image locator are two types over the same content: they compare equal and give
// the same text and hash code.
void SrcImageExtendTest::locatorOperations()
{
    MySrcPlain_c plain(QStringLiteral("http://a/b.png"), MySrcInfo_c(MySrcType_e::UrlLink));
    MySrcImage_c image = MySrcImage_c::fromMySrc(plain);
    QVERIFY(image == plain);
    QCOMPARE(image.toString(), plain.toString());
    QCOMPARE(image.hashCode(), plain.hashCode());
    // the info record is shared both ways, not copied
    image.info->type = MySrcType_e::Bili;
    QCOMPARE(plain.info->type, MySrcType_e::Bili);
    // Going back to the plain type shares the record as well, so this one write is visible in all
    // three locators. Code that needs its own info has to copy it first.
    MySrcPlain_c back = image.toMySrc();
    back.info->type = MySrcType_e::Local;
    QCOMPARE(plain.info->type, MySrcType_e::Local);
    QVERIFY(!MySrcImage_c::fromMySrcOrNull(std::optional<MySrcPlain_c>()));
    QCOMPARE(MySrcImage_c::fromMySrcOrNull(std::optional(plain))->src, plain.src);
}

void SrcImageExtendTest::buildImageSrc_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // A text value is taken as a picture address of kind Bili, with no kind given in the JSON.
    // Numbers, null and the empty text give an Undefined locator with an empty text.
    QTest::newRow("url") << R"("https://i0.hdslb.com/a.jpg")" << int(MySrcType_e::Bili) << "https://i0.hdslb.com/a.jpg";
    QTest::newRow("number") << "12" << int(MySrcType_e::Undefined) << "";
    QTest::newRow("null") << "null" << int(MySrcType_e::Undefined) << "";
    QTest::newRow("empty text") << R"("")" << int(MySrcType_e::Undefined) << "";
}

void SrcImageExtendTest::buildImageSrc()
{
    QFETCH(QString, json);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const Json value = JsonHelper::parse(json);
    const MySrcImage_c built = MySrcImage_c::buildImageSrc(value);
    QCOMPARE(int(built.info->type), kind);
    QCOMPARE(built.src, text);
    // tryBuildImageSrc returns nothing in exactly those rows where buildImageSrc falls back to the
    // empty locator.
    QCOMPARE(MySrcImage_c::tryBuildImageSrc(value).has_value(), !text.isEmpty());
}

void SrcImageExtendTest::localFiles()
{
    // The name is not ASCII, so the path must also come through the conversion to a URL unharmed.
    const QString path = m_dir.path() + "/封面.jpg";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Three letters are no picture, yet the file gets a URL: what counts is that it exists, and
    // its content is not examined.
    f.write("jpg");
    f.close();
    for (auto kind : {MySrcType_e::Local, MySrcType_e::LocalCache})
        QCOMPARE(uriOf(kind, path), QUrl::fromLocalFile(path));
    QVERIFY(!uriOf(MySrcType_e::Local, m_dir.path())); // a folder is no picture
    // The same path gives nothing once the file is gone, so the result depends on the disk at the
    // time of the call.
    QVERIFY(QFile::remove(path));
    QVERIFY(!uriOf(MySrcType_e::Local, path));

    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    // The function set in init does give a path for this key, but no file is there yet, so there
    // is no URL. The file made next lies in the same folder that init hands out.
    QVERIFY(!uriOf(MySrcType_e::LocalCacheId, key));
    QDir().mkpath(m_dir.path() + "/image");
    QFile cover(m_dir.path() + "/image/" + key);
    QVERIFY(cover.open(QIODevice::WriteOnly));
    cover.close();
    // An empty cache file is enough. The check that follows reaches this same existing file by way
    // of "../image/", so a missing file cannot explain its refusal: the test of the key's name
    // must.
    QCOMPARE(uriOf(MySrcType_e::LocalCacheId, key), QUrl::fromLocalFile(cover.fileName()));
    // a key from a stored song never reaches outside the cache
    QVERIFY(!uriOf(MySrcType_e::LocalCacheId, "../image/" + key));
    QVERIFY(!uriOf(MySrcType_e::Local, QString()));
}

void SrcImageExtendTest::assetIsDataUri()
{
    const QString name = QStringLiteral("assets/images/music_icon.png");
    const auto uri = uriOf(MySrcType_e::Asset, name);
    QVERIFY(uri);
    const QString text = uri->toString(QUrl::FullyEncoded);
    // The data URI carries this general type and not image/png, so whoever shows the picture has
    // to tell its format from the bytes.
    const QString head = QStringLiteral("data:application/octet-stream;base64,");
    QVERIFY(text.startsWith(head));
    const QByteArray decoded = QByteArray::fromBase64(text.mid(head.size()).toLatin1());
    QCOMPARE(decoded, *MyAssets::load(name));
    // Comparing with MyAssets::load alone would also pass for wrong data on both sides; the PNG
    // signature shows that a real picture arrived.
    QVERIFY(decoded.startsWith("\x89PNG"));

    // A missing asset gives no URL and does not throw out of toUri; it leaves one error that names
    // the asset.
    LogCapture log;
    QVERIFY(!uriOf(MySrcType_e::Asset, "assets/images/missing.png"));
    QCOMPARE(log.count(MyLogLevel::SEVERE, "MySrcImage_c.toUri"), 1);
    QVERIFY(log.containsText("assets/images/missing.png"));
}

void SrcImageExtendTest::webdav_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("uri"); // empty: none
    // The base ends in "root//" and the path starts with "//music"; the slashes that meet at the
    // join shrink to one.
    QTest::newRow("joined with one slash") << webdavText("7", "//music/a.jpg")
                                           << "http://dav.example:8080/root/music/a.jpg";
    // A path without a leading slash gets one at the join, and the space is encoded as %20.
    QTest::newRow("relative path") << webdavText("7", "a b.jpg") << "http://dav.example:8080/root/a%20b.jpg";
    QTest::newRow("full URL wins over the base") << webdavText("7", "https://cdn.example/x.png")
                                                 << "https://cdn.example/x.png";
    QTest::newRow("unknown connection") << webdavText("8", "/a.jpg") << "";
    // The connection is looked up before the path is considered, so even a full URL, which needs
    // no base, gives nothing when its connection is unknown.
    QTest::newRow("unknown connection, full URL") << webdavText("8", "https://cdn.example/x.png") << "";
}

void SrcImageExtendTest::webdav()
{
    QFETCH(QString, text);
    QFETCH(QString, uri);
    const auto got = uriOf(MySrcType_e::Webdav, text);
    // An absent result is turned into an empty text, so that one column can hold both the expected
    // URL and "none".
    QCOMPARE(got ? got->toString(QUrl::FullyEncoded) : QString(), uri);
}

void SrcImageExtendTest::otherKindsParseTheirText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("uri"); // empty: none
    QTest::newRow("undefined url") << int(MySrcType_e::Undefined) << "https://a.example/p.png?x=1"
                                   << "https://a.example/p.png?x=1";
    QTest::newRow("undefined empty") << int(MySrcType_e::Undefined) << "" << "";
    QTest::newRow("bili") << int(MySrcType_e::Bili) << "https://i0.hdslb.com/a.jpg" << "https://i0.hdslb.com/a.jpg";
    QTest::newRow("link") << int(MySrcType_e::UrlLink) << "http://h/p.jpg" << "http://h/p.jpg";
    QTest::newRow("space encoded") << int(MySrcType_e::UrlLink) << "http://h/a b.jpg" << "http://h/a%20b.jpg";
    // The bracket opens an IPv6 host that is never closed, so the text does not parse as a URL and
    // the result is absent rather than an invalid QUrl.
    QTest::newRow("not a URI") << int(MySrcType_e::UrlLink) << "http://[bad" << "";
}

void SrcImageExtendTest::otherKindsParseTheirText()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, uri);
    const auto got = uriOf(MySrcType_e(kind), text);
    QCOMPARE(got ? got->toString(QUrl::FullyEncoded) : QString(), uri);
}

WVN_TEST_MAIN(SrcImageExtendTest)
#include "src_image_extend_test.moc"
