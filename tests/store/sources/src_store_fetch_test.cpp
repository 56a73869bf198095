// test-label: e2e
#include "database/manager/database.h"
#include "fakes/fake_service.h"
#include "manager/audio_player.h"
#include "platform/folders.h"
#include "store/sources/src_store.h"
#include "support/file_fixture.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// What the text means depends on the kind: a URL for a link, a path for a local file, the entry's
// id for a cache entry.
SongAudioSrc_c fetchAudio(MySrcType_e kind, const QString &text)
{
    return SongAudioSrc_c(text, SongAudioSrcInfo_c(kind));
}

// Every file below a folder, hidden ones included, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList out;
    const QDir root(folder);
    // The Hidden flag matters: a partial file left under a dot name would otherwise escape the
    // "nothing left behind" checks. A folder that does not exist gives an empty list, the same as
    // an empty one.
    for (const QFileInfo &fi : root.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Folders add nothing by themselves, only through the files in them, so an empty folder
        // left after a failed transfer does not fail a test.
        if (fi.isDir())
            for (const QString &f : filesBelow(fi.filePath()))
                out << fi.fileName() + u'/' + f;
        else
            out << fi.fileName();
    }
    return out;
}

} // namespace

// Both tests run from tables, and each row gets an empty database, a new FakeService and a new
// output folder. The service plays the remote side: a test registers a reply for /a.mp3, runs the
// store against its URL, then compares the result with the files on disk.
class SrcStoreFetchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void transfers_data();
    void transfers();
    void saveAudioSrcToFile_data();
    void saveAudioSrcToFile();

private:
    // Long enough for a cut at 70000 bytes to fall well inside the body, after a good part of it
    // has been sent.
    QByteArray m_body = QByteArray(200000, 's');
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<QTemporaryDir> m_out;
};

void SrcStoreFetchTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

// Assigning the new QTemporaryDir destroys the previous one, and its files with it. That is why
// cleanup() leaves m_out alone.
void SrcStoreFetchTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    m_fake = std::make_unique<FakeService>();
    m_out = std::make_unique<QTemporaryDir>();
}

void SrcStoreFetchTest::cleanup()
{
    settleDatabase();
    // The cache and download folders lie outside m_out, so they must be removed by hand. The tests
    // compare complete file listings, and a file from one row would fail the next.
    QDir(MyCacheConfig_c().getCacheDir(WvnFileCacheManager_c::audioDirName)).removeRecursively();
    QDir(Folders::downloads()).removeRecursively();
    m_fake.reset();
}

void SrcStoreFetchTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

// One expected result, written, serves three ways of fetching in transfers(): the cache copy, the
// download over an older file and the download into the download folder. Only a complete answer
// with status 200 counts; the 206 row is refused although its body arrives whole.
void SrcStoreFetchTest::transfers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("cutAfter"); // -1: the whole body
    QTest::addColumn<bool>("close");   // the connection drops without a reply
    QTest::addColumn<bool>("written");
    QTest::newRow("whole 200") << 200 << -1 << false << true;
    QTest::newRow("cut in the middle") << 200 << 70000 << false << false;
    QTest::newRow("not found") << 404 << -1 << false << false;
    QTest::newRow("partial content is no success") << 206 << -1 << false << false;
    QTest::newRow("connection dropped") << 200 << -1 << true << false;
}

// A copy into the cache and a download to a file: whole, or nothing left behind.
void SrcStoreFetchTest::transfers()
{
    QFETCH(int, status);
    QFETCH(int, cutAfter);
    QFETCH(bool, close);
    QFETCH(bool, written);
    FakeReply reply = close ? FakeReply::close() : FakeReply::bytes(m_body, "audio/mpeg");
    reply.status = status;
    reply.cutAfter = cutAfter;
    m_fake->on("/a.mp3", reply);
    SrcStore src;
    const SongAudioSrc_c stream = fetchAudio(MySrcType_e::UrlLink, m_fake->url("/a.mp3"));

    // The id 21 names the folder and audio_hq the file in it, which gives the path 21/audio_hq
    // expected below.
    const WvnMediaSrcLockCache_c job{21, stream, std::nullopt, "audio_hq"};
    const auto cached = wait(src.audioCache().putSrcToDirFile(job, 21, job.fileName));
    const QString cacheDir = src.audioCache().getCacheDirPath();
    QCOMPARE(bool(cached), written);
    // Comparing the full listing rather than looking for one file also catches a partial file
    // under another name.
    QCOMPARE(filesBelow(cacheDir), written ? QStringList{"21/audio_hq"} : QStringList());
    QCOMPARE(bool(wait(src.audioCache().getCacheFilelist(21))), written); // the entry exists only when whole
    if (written)
        QCOMPARE(readTestFile(*cached), m_body);

    // a download over an older file keeps it unless the new one is whole
    const QString target = m_out->filePath("歌/a.mp3");
    // Old content makes the two outcomes easy to tell apart: the full body after a good transfer,
    // "older" after a failed one. A download that emptied the target before it had the new data
    // would fail here.
    writeTestFile(target, "older");
    const MySrcPlain_c plain(stream.src, MySrcInfo_c(MySrcType_e::UrlLink));
    QCOMPARE(wait(SrcStore::downAudioSrcToFile(plain, target)), written ? std::optional<QString>(target) : std::nullopt);
    QCOMPARE(readTestFile(target), written ? m_body : QByteArray("older"));
    // The older file must be the sole file in its folder, so a temporary file placed beside it has
    // to be gone in both outcomes.
    QCOMPARE(filesBelow(m_out->filePath("歌")), QStringList{"a.mp3"});

    // a song download into the download folder: no file there unless the fetch succeeded
    const auto saved = wait(src.saveFile("晴天.mp3", "/music/"));
    QVERIFY(saved);
    QCOMPARE(bool(wait(SrcStore::downAudioSrcToFile(plain, *saved))), written);
    QCOMPARE(filesBelow(Folders::downloads()), written ? QStringList{"wavenest/music/晴天.mp3"} : QStringList());
}

// The fetches column matters as much as the content: it tells a copy from disk, 0 requests, from a
// real fetch, 1 request. The 206 row also expects 1, so the refused answer must not be asked for
// again.
void SrcStoreFetchTest::saveAudioSrcToFile_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");          // a path on the fake for network kinds
    QTest::addColumn<int>("status");            // of the fake's answer
    QTest::addColumn<QStringList>("entryFiles"); // files of the cache entry "77"
    QTest::addColumn<bool>("finishedDownload"); // the source's key points at a downloaded file
    QTest::addColumn<QByteArray>("expected");   // the target's content; empty for none
    QTest::addColumn<int>("fetches");
    using K = MySrcType_e;
    QTest::newRow("a removed local file gives nothing") << int(K::Local) << "gone.mp3" << 200 << QStringList() << false
                                                        << QByteArray() << 0;
    // The entry holds a picture-side file next to the audio one, and video_upper is listed first,
    // so taking whichever file comes first would give the wrong content.
    QTest::newRow("a cache entry gives its audio file") << int(K::LocalCacheId) << "77" << 200
                                                        << QStringList{"video_upper", "audio_sq"} << false
                                                        << QByteArray("audio_sq") << 0;
    QTest::newRow("service media answered 206 gives nothing") << int(K::MyLink) << "/a.mp3" << 206 << QStringList()
                                                              << false << QByteArray() << 1;
    QTest::newRow("a link is fetched") << int(K::UrlLink) << "/a.mp3" << 200 << QStringList() << false
                                       << QByteArray("body") << 1;
    // The fake would answer with "body", so finding "downloaded" in the target proves which source
    // was used.
    QTest::newRow("a finished download is copied, not fetched") << int(K::UrlLink) << "/a.mp3" << 200 << QStringList()
                                                                << true << QByteArray("downloaded") << 0;
}

void SrcStoreFetchTest::saveAudioSrcToFile()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(QStringList, entryFiles);
    QFETCH(bool, finishedDownload);
    QFETCH(QByteArray, expected);
    QFETCH(int, fetches);
    FakeReply reply = FakeReply::bytes("body");
    reply.status = status;
    m_fake->on("/a.mp3", reply);
    SrcStore src;
    // A leading slash marks a path on the fake service, which needs its base URL in front.
    // "gone.mp3" and the id "77" are passed on as they are.
    const bool network = text.startsWith(u'/');
    const SongAudioSrc_c source = fetchAudio(MySrcType_e(kind), network ? m_fake->url(text) : text);
    // Each file holds its own name as content, so the expected text audio_sq identifies the file
    // that was copied.
    for (const QString &name : entryFiles)
        writeTestFile(src.audioCache().getCacheDirPath() + "/77/" + name, name.toUtf8());
    if (finishedDownload) {
        const QString file = m_out->filePath("晴天.mp3");
        writeTestFile(file, "downloaded");
        // Links the key of the network source to a local file, which is how the store can find the
        // finished download when asked for the link.
        QVERIFY(wait(src.audioCache().addUse(SourceResolver::srcKeyOf(source),
                                             MySrcPlain_c(file, MySrcInfo_c(MySrcType_e::Local)))));
    }

    const QString target = m_out->filePath("下载/song.mp3");
    const auto saved = wait(src.saveAudioSrcToFile(source, target));
    QCOMPARE(bool(saved), !expected.isEmpty());
    // For the failing rows this relies on readTestFile() giving empty bytes for a missing target.
    // The listing at the end then confirms that no file exists there at all, not even an empty
    // one.
    QCOMPARE(readTestFile(target), expected);
    QCOMPARE(m_fake->count("/a.mp3"), fetches);
    if (expected.isEmpty())
        QVERIFY(filesBelow(m_out->filePath("下载")).isEmpty());
}

WVN_TEST_MAIN(SrcStoreFetchTest)
#include "src_store_fetch_test.moc"
