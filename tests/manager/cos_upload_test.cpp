// test-label: media
#include "quillon/util/logger.h"
#include "support/test_support.h"
#include "support/wait.h"

#include "fakes/fake_cos.h"
#include "manager/cos_upload.h"
#include "manager/net_manager.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "store/sources/src_store.h"
#include "support/file_fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The digest is lower-case hex, the form in which the tests expect it in queries, metadata and
// object names.
QString md5Of(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex());
}

// Bytes that are no known file type, of a given length.
QByteArray noise(qsizetype n, char seed = 7)
{
    // The buffer may start uninitialized because the loop below writes each of its n bytes.
    QByteArray b(n, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (qsizetype i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is well defined and the same seed
        // gives the same bytes on each run.
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        b[i] = char(x >> 24);
    }
    return b;
}

} // namespace

// Runs uploads against a fake storage service and then reads back what that service received. A
// full upload asks for an upload URL, puts the body and, when a source is wanted, asks for a
// download URL. The tests count the requests at each of these three steps to show where a given
// input stops.
class CosUploadTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sendTimeout_data();
    void sendTimeout();
    void digestsAreStreamed();
    void uploads_data();
    void uploads();
    void alreadyStoredSkipsThePut();
    void refusedPutAsksNoDownloadUrl();
    void bytesWithoutFile();
    void nothingToSend();
    void unreadableFile();

private:
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<FakeCos> m_cos;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void CosUploadTest::init()
{
    m_service = std::make_unique<FakeService>();
    // FakeCos is built on the service by reference, so the service has to exist first.
    m_cos = std::make_unique<FakeCos>(*m_service);
    m_dir = std::make_unique<QTemporaryDir>();
    // The defaults go in before the prefix is set. In the other order the reset could undo the
    // redirection to the fake service.
    MyUrl_e::resetToDefaults();
    MyUrl_e::myUrl_prefix = m_service->prefix();
    WvnNetManager_c::resetForTests();
    QCoro::waitFor(WvnGlobalUtil_c::initDeviceInfo());
}

void CosUploadTest::cleanup()
{
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    // Torn down in reverse order of creation, since m_cos was built on the object that m_service
    // owns.
    m_cos.reset();
    m_service.reset();
}

void CosUploadTest::sendTimeout_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("seconds");
    // The rows fit 20 s per MiB with a lower bound of 20 s. For 512 KiB the rate gives 10 s, which
    // is raised to 20 s, while 1.5 MiB gives 30 s and 5 MiB gives 100 s.
    QTest::newRow("512 KiB: the floor of 20 s") << qint64(512 * 1024) << 20;
    QTest::newRow("5 MiB: 100 s") << qint64(5 * 1024 * 1024) << 100;
    QTest::newRow("1.5 MiB: whole seconds only") << qint64(3 * 512 * 1024) << 30;
    QTest::newRow("1 byte") << qint64(1) << 20;
}

void CosUploadTest::sendTimeout()
{
    QFETCH(qint64, size);
    QFETCH(int, seconds);
    QCOMPARE(WvnCosUpload_c::sendTimeout(size), std::chrono::milliseconds(seconds * 1000));
}

// A file larger than one read piece gives the digests of its whole content.
void CosUploadTest::digestsAreStreamed()
{
    // The extra 17 bytes make the length odd, so reading in pieces of any power of two above one
    // byte ends with a short piece.
    const QByteArray body = noise(3 * 1024 * 1024 + 17);
    const QString path = m_dir->filePath("big.bin");
    writeTestFile(path, body);
    const auto d = wait(WvnCosUpload_c::digestsOf(path, std::nullopt));
    QVERIFY(d);
    QCOMPARE(d->size, body.size());
    QCOMPARE(d->md5, md5Of(body));
    QCOMPARE(d->sha1, QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex()));
    // Only the first 4096 bytes are kept as the head, however long the file is.
    QCOMPARE(d->head, body.left(4096));
}

void CosUploadTest::uploads_data()
{
    QTest::addColumn<int>("fileType");
    // Tells whether the upload yields a source. It also decides below whether a download URL may
    // be requested at all.
    QTest::addColumn<bool>("sourceGiven");
    QTest::newRow("music file: a download URL") << 1 << true;
    QTest::newRow("error log (type 11): stored, nothing given back") << 11 << false;
    QTest::newRow("info log (type 12)") << 12 << false;
}

void CosUploadTest::uploads()
{
    QFETCH(int, fileType);
    QFETCH(bool, sourceGiven);
    // The ID3 tag at the front is what makes these bytes recognizable as audio; noise alone would
    // have no known type.
    const QByteArray body = "ID3" + noise(300000);
    const QString path = m_dir->filePath("歌.mp3");
    writeTestFile(path, body);
    QList<qint64> progress;
    const auto src = wait(SrcStore::cos_upload(path, std::nullopt, fileType, false,
                                               [&progress](qint64 sent, qint64) { progress << sent; }));

    const auto asked = m_service->requestsTo(FakeCos::uploadUrlPath);
    // A failed QCOMPARE returns from the test, so this size check also guards the index access
    // that follows.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].query.queryItemValue("hash_md5"), md5Of(body));
    QCOMPARE(asked[0].query.queryItemValue("size"), QString::number(body.size()));
    QCOMPARE(asked[0].query.queryItemValue("type"), QString::number(fileType));
    const auto puts = m_service->requestsTo(FakeCos::putPath);
    QCOMPARE(puts.size(), 1);
    QCOMPARE(puts[0].body, body);
    QCOMPARE(puts[0].header("Content-Type"), QByteArray("audio/mpeg")); // by its leading bytes
    // The object is stored under its digest for all three file types, including the logs that give
    // nothing back.
    QCOMPARE(m_cos->objects.value("music/" + md5Of(body)), body);
    QVERIFY(!progress.isEmpty());
    // The last report must reach the full length, 300003 bytes here: three for the tag and 300000
    // of noise.
    QCOMPARE(progress.last(), body.size());

    QCOMPARE(bool(src), sourceGiven);
    QCOMPARE(m_service->count(FakeCos::downloadUrlPath), sourceGiven ? 1 : 0);
    if (src) {
        QCOMPARE(src->info->type, MySrcType_e::MyCos);
        QCOMPARE(src->src, FakeCos::downloadUrl("music/" + md5Of(body)));
    }
}

// 4013: the service holds a file of these digests; its name comes back, nothing is sent.
void CosUploadTest::alreadyStoredSkipsThePut()
{
    const QByteArray body = noise(5000);
    // The stored name is deliberately not the digest name, so finding it in the result shows that
    // it came from the service's answer.
    m_cos->store("music/old-name", body);
    const QString path = m_dir->filePath("a.bin");
    writeTestFile(path, body);
    LogCapture logs;
    const auto src = wait(SrcStore::cos_upload(path));
    QCOMPARE(m_service->count(FakeCos::putPath), 0);
    QVERIFY(src);
    QCOMPARE(src->src, FakeCos::downloadUrl("music/old-name"));
    // value(0) gives a default request if none was made, so the comparison fails instead of
    // reading out of range. Full decoding matters because the slash in the name may travel
    // percent-encoded.
    QCOMPARE(m_service->requestsTo(FakeCos::downloadUrlPath).value(0).query.queryItemValue("name", QUrl::FullyDecoded),
             QStringLiteral("music/old-name"));
    // Skipping the transfer is a success, so no upload failure may be logged.
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("cos 文件上传失败")), 0);

    // a log file of the same bytes gives nothing back either way
    QVERIFY(!wait(SrcStore::cos_upload(path, std::nullopt, 11)));
}

void CosUploadTest::refusedPutAsksNoDownloadUrl()
{
    m_cos->putStatus = 403;
    const QString path = m_dir->filePath("a.flac");
    writeTestFile(path, noise(20000));
    // Type 1 gives a source when the put succeeds, as uploads() shows, so the empty result here
    // comes from the 403.
    QVERIFY(!wait(SrcStore::cos_upload(path, std::nullopt, 1, false)));
    // Exactly one put also means that a refused one is not repeated.
    QCOMPARE(m_service->count(FakeCos::putPath), 1);
    QCOMPARE(m_service->count(FakeCos::downloadUrlPath), 0);
    QVERIFY(m_cos->objects.isEmpty());
}

// Bytes alone: digests and the type from the bytes, no file name.
void CosUploadTest::bytesWithoutFile()
{
    // These eight bytes are the PNG signature, from which the content type has to be found, as
    // there is no file name to go by.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += noise(2000);
    const auto src = wait(SrcStore::cos_upload(std::nullopt, png));
    QVERIFY(src);
    const auto puts = m_service->requestsTo(FakeCos::putPath);
    QCOMPARE(puts.size(), 1);
    QCOMPARE(puts[0].header("Content-Type"), QByteArray("image/png"));
    QCOMPARE(puts[0].header("x-cos-meta-md5"), md5Of(png).toLatin1());
    QCOMPARE(puts[0].body, png);
}

void CosUploadTest::nothingToSend()
{
    const QString empty = m_dir->filePath("empty.mp3");
    writeTestFile(empty, QByteArray());
    QVERIFY(!wait(SrcStore::cos_upload(empty)));
    QVERIFY(!wait(SrcStore::cos_upload(std::nullopt, QByteArray())));
    QVERIFY(!wait(SrcStore::cos_upload(std::nullopt)));
    // An empty file, empty bytes and no input at all must stop before the first step, without even
    // asking for an upload URL.
    QVERIFY(m_service->requests().isEmpty());
}

// A file that cannot be read is logged and sends nothing, rather than sending no bytes.
void CosUploadTest::unreadableFile()
{
    // The capture starts before the upload so that the message logged during it is counted.
    LogCapture logs;
    const QString missing = m_dir->filePath("gone.mp3");
    QVERIFY(!wait(SrcStore::cos_upload(missing)));
    QVERIFY(m_service->requests().isEmpty());
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("cos 文件上传失败")), 1);
    QVERIFY(logs.containsText(missing));
}

WVN_TEST_MAIN(CosUploadTest)
#include "cos_upload_test.moc"
