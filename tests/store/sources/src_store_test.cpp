// test-label: cache
#include "quillon/util/logger.h"
#include "quillon/util/setting_keys/sources.h"
#include "support/file_fixture.h"
#include "support/test_support.h"

#include "database/db_test_util.h"
#include "database/manager/database.h"
#include "database/sql/file_cache.h"
#include "database/sql/singletion.h"
#include "entity/src_image_extend.h"
#include "quillon/util/assets.h"
#include "store/playback/download_src_controller.h"
#include "store/sources/src_store.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>

namespace {

// A failed query, an empty result and a null first entry all come back as nullopt, so a test
// cannot tell a missing row from a database error here.
std::optional<QString> settingsRow(qint64 id)
{
    const auto rows = wait(WvnDataBase::singletion().gets({id}));
    if (!rows || rows->isEmpty() || !rows->first())
        return std::nullopt;
    return rows->first()->info.data;
}

// QVERIFY returns from the function it stands in, so a failed write marks the test failed but the
// caller still runs on to its next line.
void putRow(qint64 id, const std::optional<QString> &value)
{
    QVERIFY(wait(WvnDataBase::setSingle(value, id)));
}

// Compared as text with the dumped config, so key order and the explicit null for basePath count
// as much as the values do.
const QString defaultCacheJson = QStringLiteral(
    R"({"basePath":null,"doCacheNetworkMusic":true,"checkAudioCache":true,"checkLocalSongImageCache":false,)"
    R"("checkNetworkImageCache":true,"allowCacheSongDurationLimit":900})");

} // namespace

// Qt Test runs the private slots in declaration order, and init and cleanup wrap each data row,
// not just each function. Every row therefore gets an emptied database, a new clock and a new
// store. The store starts on its defaults, and tests that depend on stored rows call initDo
// themselves.
class SrcStoreTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void folderAndPathTable_data();
    void folderAndPathTable();
    void filesDirectories_data();
    void filesDirectories();
    void loadsSettingsRows_data();
    void loadsSettingsRows();
    void settersWriteTheirRows();
    void packagedImagesPutInPlaceOnce();
    void saveFileKeepsNamesInTheDownloadFolder_data();
    void saveFileKeepsNamesInTheDownloadFolder();
    void saveFileStaysInTheDownloadFolder_data();
    void saveFileStaysInTheDownloadFolder();
    void readsTextFilesOfEveryEncoding();
    void coversWrittenIntoTheImageCache();
    void cleaningFollowsTheSettings();
    void downloadControllerIsMadeOnce();

private:
    QString dataFolder() const { return Folders::data(); }
    std::unique_ptr<SrcStore> m_store;
    // Clock::install is given a bare pointer, so the fixture keeps ownership and has to uninstall
    // the clock before destroying it.
    std::unique_ptr<ManualClock> m_clock;
};

// The database is opened once for the whole run; init empties it between rows instead of opening
// it again.
void SrcStoreTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

// The clock is installed before the store is built, so the store never runs on the real time.
void SrcStoreTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    m_store = std::make_unique<SrcStore>();
}

// Teardown goes in the reverse order of init: the store goes first, while the clock it may read is
// still installed, and the clock is uninstalled before it is freed. This also runs after a failed
// row.
void SrcStoreTest::cleanup()
{
    m_store.reset();
    // Both hooks are static and outlive the store. Tests install lambdas that capture their own
    // locals by reference, so a hook left in place would write to a dead stack frame in a later
    // test.
    SrcStore::setShaderInstaller({});
    SrcStore::setImageMemoryCacheClearer({});
    Clock::install(nullptr);
    m_clock.reset();
    // Files left here would change later rows, for example an image already in place that is not
    // to be rewritten. Folders::temporary() is not in the list, so a test that must leave nothing
    // there removes its own folder.
    for (const QString &f : {Folders::data(), Folders::cache(), Folders::downloads()})
        QDir(f).removeRecursively();
}

void SrcStoreTest::folderAndPathTable_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // Qt Test calls a _data function before init, when m_store is still null, so the table needs a
    // store of its own.
    SrcStore store;
    const QString docs = Folders::data();
    const QString cache = Folders::cache();
    QTest::newRow("private folder") << SrcStore::getPrivateDirectory() << docs;
    QTest::newRow("temporary folder") << SrcStore::getTempDirectory() << Folders::temporary();
    QTest::newRow("default cover") << SrcStore::getAssetInDataDirFilePath()
                                   << docs + "/wavenest/assets/images/music_icon.png";
    QTest::newRow("application file") << SrcStore::getSaveToPrivateDirectoryFilePath("audioWave.png")
                                      << docs + "/wavenest/audioWave.png";
    // Separators in a name become underscores, which turns "../x" into the single file name ".._x"
    // instead of a step up.
    QTest::newRow("application file, hostile name") << SrcStore::getSaveToPrivateDirectoryFilePath("../x")
                                                    << docs + "/wavenest/.._x";
    QTest::newRow("cache base defaults to the user's cache") << store.cacheConfig->getCacheBasePath() << cache;
    // Paths are joined as plain text and compared that way, so the doubled slashes belong to the
    // expected value. Normalising them in the store would break these rows even though the files
    // stayed the same.
    QTest::newRow("edited image") << store.getTempFileSavePath() << cache + "//wavenest//temp//editImg";
    QTest::newRow("audio cache") << store.audioCache().getCacheDirPath() << cache + "//wavenest//audio/";
    QTest::newRow("image cache") << store.imageCache().getCacheDirPath() << cache + "//wavenest//image/";
    QTest::newRow("cover file") << SrcStore::cGetTempFilePath("abc", "/c") << "/c//wavenest//image//abc";
    QTest::newRow("download base") << store.downloadConfig->getDownloadBasePath().value()
                                   << Folders::downloads() + "/wavenest/";
    MyCacheConfig_c set;
    set.basePath = "/mnt/big";
    QTest::newRow("chosen cache base") << set.getCacheBasePath() << "/mnt/big";
    QTest::newRow("cache folder") << set.getCacheDir("/wavenest//audio/") << "/mnt/big//wavenest//audio/";
    // The entry id becomes a folder of its own, with a trailing slash so that a file name can be
    // appended directly.
    QTest::newRow("entry folder") << set.getCacheDirectory("/wavenest//audio/", 42)
                                  << "/mnt/big//wavenest//audio//42/";
    // Each of the three slashes in the name becomes an underscore, so "../../etc/passwd" ends up
    // as one file directly under the temp folder.
    QTest::newRow("file under the cache") << set.getTempFilePath("/wavenest//temp/", "../../etc/passwd")
                                          << "/mnt/big//wavenest//temp//.._.._etc_passwd";
    // The rows above already hold their computed strings, so changing the config here does not
    // affect them. An empty base counts as unset, the same as null.
    set.basePath = "";
    QTest::newRow("empty cache base is the default") << set.getCacheBasePath() << cache;
    MyDownloadConfig_c dl;
    dl.basePath = "/media/music";
    // A chosen download base is used as it stands; the "/wavenest/" suffix belongs to the default
    // base alone.
    QTest::newRow("chosen download base") << dl.getDownloadBasePath().value() << "/media/music";
}

void SrcStoreTest::folderAndPathTable()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

// The volumes are passed in, not read from the machine, so the result does not depend on where the
// test runs.
void SrcStoreTest::filesDirectories_data()
{
    QTest::addColumn<QString>("downloads");
    QTest::addColumn<bool>("toRoot");
    QTest::addColumn<QStringList>("volumes");
    QTest::addColumn<QStringList>("expected"); // empty: none
    const QStringList volumes{"/", "/home", "/media/usb", "/mnt/data"};
    // A volume that is a parent of the downloads folder is already reachable through it: "/" and
    // "/home" both contain /home/u/Downloads and drop out, while the two other mounts stay in
    // their order.
    QTest::newRow("downloads first, its own volume left out")
        << "/home/u/Downloads" << false << volumes << QStringList{"/home/u/Downloads", "/media/usb", "/mnt/data"};
    // The root takes the first place instead of the downloads folder. "/home" is still left out,
    // because it contains the downloads folder.
    QTest::newRow("to the root") << "/home/u/Downloads" << true << volumes
                                 << QStringList{"/", "/media/usb", "/mnt/data"};
    // "/mnt/data" is a textual prefix of "/mnt/database/Downloads" but not a parent of it, so it
    // must stay. A bare startsWith check would drop it; here only "/" is left out.
    QTest::newRow("a prefix that is no parent folder") << "/mnt/database/Downloads" << false << volumes
                                                       << QStringList{"/mnt/database/Downloads", "/home",
                                                              "/media/usb", "/mnt/data"};
    QTest::newRow("no downloads folder") << "" << false << volumes << QStringList{};
}

void SrcStoreTest::filesDirectories()
{
    QFETCH(QString, downloads);
    QFETCH(bool, toRoot);
    QFETCH(QStringList, volumes);
    QFETCH(QStringList, expected);
    // value_or folds "no value" into an empty list, so the row without a downloads folder accepts
    // either.
    QCOMPARE(SrcStore::filesDirectories(downloads, toRoot, volumes).value_or(QStringList{}), expected);
}

void SrcStoreTest::loadsSettingsRows_data()
{
    QTest::addColumn<QString>("cacheRow"); // "-" for no row
    QTest::addColumn<QString>("cleanRow");
    QTest::addColumn<QString>("expectedCache"); // the loaded config's JSON
    QTest::addColumn<int>("expectedClean");
    const int no = int(CleanCacheType_e::No);
    QTest::newRow("no rows") << "-" << "-" << defaultCacheJson << no;
    QTest::newRow("partial config keeps the other defaults")
        << R"({"basePath":"/mnt/c","doCacheNetworkMusic":false})" << "3"
        << R"({"basePath":"/mnt/c","doCacheNetworkMusic":false,"checkAudioCache":true,"checkLocalSongImageCache":false,"checkNetworkImageCache":true,"allowCacheSongDurationLimit":900})"
        << int(CleanCacheType_e::OnlyLongTimeNotUse);
    // The valid basePath in the same row is lost as well: one field of the wrong type returns the
    // whole config to its defaults. The clean setting is a separate row and still loads as 2, All.
    QTest::newRow("a flag given as text fails the whole row")
        << R"({"basePath":"/mnt/c","checkAudioCache":"false"})" << "2" << defaultCacheJson
        << int(CleanCacheType_e::All);
    // Loading takes 120 although the setter refuses anything below 300, so code reading the limit
    // cannot count on that minimum.
    QTest::newRow("a short limit is accepted at load")
        << R"({"allowCacheSongDurationLimit":120})" << "1"
        << R"({"basePath":null,"doCacheNetworkMusic":true,"checkAudioCache":true,"checkLocalSongImageCache":false,"checkNetworkImageCache":true,"allowCacheSongDurationLimit":120})"
        << no;
    // The clean row is out of range here and not a number in the next case; both fall back to No.
    QTest::newRow("not JSON") << "{basePath" << "4" << defaultCacheJson << no;
    // "[1]" parses as JSON, so this reaches the check for an object that the previous row stops
    // short of.
    QTest::newRow("not an object") << "[1]" << "abc" << defaultCacheJson << no;
}

void SrcStoreTest::loadsSettingsRows()
{
    QFETCH(QString, cacheRow);
    QFETCH(QString, cleanRow);
    QFETCH(QString, expectedCache);
    QFETCH(int, expectedClean);
    if (cacheRow != "-")
        putRow(WvnSettingKey::CacheConfig, cacheRow);
    if (cleanRow != "-")
        putRow(WvnSettingKey::CleanWhenExit, cleanRow);
    // Written for every case, so the table also shows that a broken cache row does not keep the
    // download config from loading.
    putRow(WvnSettingKey::DownloadConfig, QStringLiteral(R"({"basePath":"/media/dl"})"));
    // The spy has to exist before initDo. The expected count is one signal for the whole load, not
    // one for each setting read.
    QSignalSpy changed(m_store.get(), &MyStore::changed);
    wait(m_store->initDo());
    QVERIFY(m_store->isLoaded());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(JsonHelper::dump(m_store->cacheConfig->toJson()), expectedCache);
    QCOMPARE(int(m_store->isCleanWhenExit.value()), expectedClean);
    QCOMPARE(m_store->downloadConfig->basePath, QStringLiteral("/media/dl"));
}

void SrcStoreTest::settersWriteTheirRows()
{
    wait(m_store->initDo());
    // The limit's lower bound is inclusive: 299 seconds is refused and leaves the default 900
    // untouched, 300 is taken.
    QVERIFY(!m_store->cacheConfig.edit().setAllowCacheSongDurationLimit(std::chrono::seconds(299)));
    QCOMPARE(m_store->cacheConfig->allowCacheSongDurationLimit, std::chrono::seconds(900));
    QVERIFY(m_store->cacheConfig.edit().setAllowCacheSongDurationLimit(std::chrono::seconds(300)));
    m_store->cacheConfig.edit().basePath = "/mnt/c";
    QVERIFY(wait(m_store->saveCacheConfig()));
    QCOMPARE(settingsRow(WvnSettingKey::CacheConfig),
        QStringLiteral(R"({"basePath":"/mnt/c","doCacheNetworkMusic":true,"checkAudioCache":true,"checkLocalSongImageCache":false,"checkNetworkImageCache":true,"allowCacheSongDurationLimit":300})"));
    QVERIFY(wait(m_store->saveDownloadConfig()));
    // An unset base is saved as an explicit null, so after a save the row exists even when nothing
    // was chosen.
    QCOMPARE(settingsRow(WvnSettingKey::DownloadConfig), QStringLiteral(R"({"basePath":null})"));

    QSignalSpy changed(m_store.get(), &MyStore::changed);
    // The signal is there as soon as the setter returns, but the setter gives nothing to wait on
    // for its write, so the row is polled for below.
    m_store->setIsCleanWhenExit(CleanCacheType_e::OnlyLongTimeNotUse);
    QCOMPARE(changed.size(), 1);
    QTRY_COMPARE(settingsRow(WvnSettingKey::CleanWhenExit), QStringLiteral("3"));

    // A second store reads back what the first one wrote. It must come after the polling above, or
    // it could load before the clean row is in the database.
    SrcStore again;
    wait(again.initDo());
    QCOMPARE(again.cacheConfig.value(), m_store->cacheConfig.value());
    QCOMPARE(again.isCleanWhenExit.value(), CleanCacheType_e::OnlyLongTimeNotUse);
}

void SrcStoreTest::packagedImagesPutInPlaceOnce()
{
    QString shaders;
    // The hook captures a local by reference, which is valid only until this test returns; cleanup
    // clears it.
    SrcStore::setShaderInstaller([&shaders](QString folder) { shaders = folder; });
    const QString app = dataFolder() + "/wavenest/assets/images/";
    writeTestFile(app + "write.png", "mine"); // an existing file is never rewritten
    wait(m_store->ensureInitSrc());
    QCOMPARE(shaders, dataFolder() + "/wavenest/anime4k//windows");
    QCOMPARE(readTestFile(app + "write.png"), QByteArray("mine"));
    QCOMPARE(readTestFile(app + "music_icon.png"), MyAssets::load("assets/images/music_icon.png").value());
    QCOMPARE(readTestFile(SrcStore::getAssetInDataDirFilePath()), readTestFile(app + "music_icon.png"));
    // Only the deleted image is missing now. The second call on the same store puts it back, so
    // presence is checked file by file on each call and not remembered from the first run.
    QFile::remove(app + "write.png");
    wait(m_store->ensureInitSrc());
    QCOMPARE(readTestFile(app + "write.png"), MyAssets::load("assets/images/write.png").value());
}

void SrcStoreTest::saveFileKeepsNamesInTheDownloadFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::newRow("chinese title") << "晴天 - 周杰伦.mp3" << "晴天 - 周杰伦.mp3";
    QTest::newRow("climbing name") << "../../../.bashrc" << ".._.._.._.bashrc";
    // A name made of dots alone would still mean the parent folder after separators are replaced,
    // so here the dots themselves become underscores.
    QTest::newRow("parent") << ".." << "__";
    QTest::newRow("absolute") << "/etc/cron.d/x" << "_etc_cron.d_x";
    QTest::newRow("line break") << "a\nb.lrc" << "a_b.lrc";
    // Windows reserves AUX as a device name even with an extension, hence the leading underscore.
    QTest::newRow("windows device") << "aux.lrc" << "_aux.lrc";
}

void SrcStoreTest::saveFileKeepsNamesInTheDownloadFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    // The doubled slash comes from joining the default base, which ends in "/", with a sub-path
    // that starts with one.
    const QString music = Folders::downloads() + "/wavenest//music/";
    const auto file = wait(m_store->saveFile(name, "/music/"));
    QCOMPARE(file, music + "/" + stored);
    // the folder is made, the file left to its writer: a failed download leaves nothing
    QVERIFY(QFileInfo(music).isDir());
    QVERIFY(!QFileInfo::exists(*file));
    writeTestFile(*file);
    // Listing the folder shows that the file landed directly in it under exactly the stored name.
    // QDir::Hidden is needed because a name such as ".._.._.._.bashrc" starts with a dot and would
    // otherwise be skipped.
    QCOMPARE(QDir(music).entryList(QDir::Files | QDir::Hidden), QStringList{stored});

    const auto notMade = wait(m_store->saveFile(name + "2", "/lyric/", false));
    QVERIFY(notMade);
    QVERIFY(!QFileInfo::exists(*notMade));
    // The folder is made even when the last argument is false.
    QVERIFY(QFileInfo(Folders::downloads() + "/wavenest//lyric/").isDir());
    // a sub-path that would climb out of the download folder is refused
    QVERIFY(!wait(m_store->saveFile("a.mp3", "/../../")));
}

void SrcStoreTest::saveFileStaysInTheDownloadFolder_data()
{
    QTest::addColumn<QString>("subPath");
    QTest::addColumn<QString>("expected"); // below the base's parent; "-": refused
    // Joined without a separator, "dl" and "x" would name a sibling folder "dlx" outside the base;
    // the test body also checks that no such folder appears.
    QTest::newRow("a sub-path without a separator") << "x" << "dl/x/a.mp3";
    QTest::newRow("the usual sub-path") << "/music/" << "dl/music//a.mp3";
    QTest::newRow("through a link out of the base") << "/out/" << "-";
    // Cleaned as text, "/out/../music/" shrinks to "/music/" and looks harmless. The file system
    // follows the link first, so ".." leads to elsewhere and not back to dl, and the path has to
    // be refused.
    QTest::newRow("a link out of the base, then up") << "/out/../music/" << "-";
    QTest::newRow("a link inside the base") << "/in/" << "dl/in//a.mp3";
    QTest::newRow("the file is a link out of the base") << "/trap/" << "-";
}

// Builds a base folder, dl, next to a folder called elsewhere, with links between them: out leads
// to elsewhere/sub, in leads to dl/music, and trap/a.mp3 leads to a file in elsewhere. Each row
// asks for the same file name through another sub-path.
void SrcStoreTest::saveFileStaysInTheDownloadFolder()
{
    QFETCH(QString, subPath);
    QFETCH(QString, expected);
    const QString root = Folders::downloads() + "/chosen";
    const QString elsewhere = root + "/elsewhere";
    QVERIFY(QDir().mkpath(elsewhere + "/sub"));
    QVERIFY(QDir().mkpath(root + "/dl/music"));
    QVERIFY(QDir().mkpath(root + "/dl/trap"));
    QVERIFY(QFile::link(elsewhere + "/sub", root + "/dl/out"));
    QVERIFY(QFile::link(root + "/dl/music", root + "/dl/in"));
    // The target does not exist, so the link dangles and QFileInfo::exists reports false for it. A
    // check that looks only for an existing file would miss it, and a later write would create the
    // file in elsewhere.
    QVERIFY(QFile::link(elsewhere + "/a.mp3", root + "/dl/trap/a.mp3"));
    m_store->downloadConfig.edit().basePath = root + "/dl";

    LogCapture log;
    const auto file = wait(m_store->saveFile("a.mp3", subPath));
    QCOMPARE(file.value_or("-"), expected == "-" ? expected : root + "/" + expected);
    // A refusal leaves exactly one SEVERE record; an accepted path leaves none.
    QCOMPARE(log.count(MyLogLevel::SEVERE, "SrcStore.saveFile"), expected == "-" ? 1 : 0);
    QVERIFY(!QFileInfo::exists(root + "/dlx"));
    // A refusal must also leave no trace: a folder made before the check would show up here, such
    // as elsewhere/music for the row that goes up through the link.
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"sub"});
    QVERIFY(QDir(elsewhere + "/sub").isEmpty());
}

void SrcStoreTest::readsTextFilesOfEveryEncoding()
{
    const QString zh = QStringLiteral("[00:01.00]晴天\n");
    const QString dir = Folders::temporary() + "/texts/";
    // The byte order mark is what tells the reader which wide encoding it has. The expected text
    // has none, so the mark must not survive decoding.
    QStringEncoder utf16(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    QStringEncoder utf32(QStringConverter::Utf32LE, QStringConverter::Flag::WriteBom);
    writeTestFile(dir + "utf8.lrc", zh.toUtf8());
    writeTestFile(dir + "utf16.lrc", utf16.encode(zh));
    writeTestFile(dir + "utf32.lrc", utf32.encode(zh));
    writeTestFile(dir + "gbk.lrc", QByteArray("[00:01.00]") + QByteArray::fromHex("c7e7ccec") + "\n");
    // Bytes that neither the UTF-8 nor the GBK decoder accepts, so reading goes through both
    // attempts and fails.
    writeTestFile(dir + "bad.lrc", QByteArray("\x81\x20\xFF"));
    for (const char *name : {"utf8.lrc", "utf16.lrc", "utf32.lrc", "gbk.lrc"})
        QCOMPARE(wait(SrcStore::readFileToString(dir + name)), zh);

    LogCapture log;
    QVERIFY(!wait(SrcStore::readFileToString(dir + "missing.lrc")));
    // A missing file gives no value and logs nothing, unlike a file that exists but cannot be
    // decoded.
    QVERIFY(log.records.isEmpty());
    QVERIFY(!wait(SrcStore::readFileToString(dir + "bad.lrc")));
    QCOMPARE(log.count(MyLogLevel::SEVERE, "utf-8 decode faild"), 1);
    QCOMPARE(log.count(MyLogLevel::SEVERE, "gbk decode faild"), 1);
    QCOMPARE(log.records.last().loggerName, QStringLiteral("SrcStore"));
    QVERIFY(log.containsText("bad.lrc"));

    QCOMPARE(SrcStore::toDartString(QByteArray::fromHex("d6dcbddcc2d7")), QStringLiteral("周杰伦"));
    // A second capture starts from zero, so the records of the file reads above do not enter the
    // count of four.
    LogCapture anyLog;
    QVERIFY(!SrcStore::toDartString("\x81\x20\xFF"));
    QCOMPARE(anyLog.records.size(), 4); // one per decoder tried
    QCOMPARE(anyLog.count(MyLogLevel::SEVERE, "utf-32 decode faild"), 1);
}

void SrcStoreTest::coversWrittenIntoTheImageCache()
{
    const SongAudioSrc_c song(QStringLiteral("/music/晴天.flac"), SongAudioSrcInfo_c(MySrcType_e::Local));
    // The cover's id is the song's own key, so a cover written under it can be found again from
    // the song alone.
    const MySrcPlain_c cover = SrcStore::getAudioIconLocalCacheId(song);
    QCOMPARE(cover.info->type, MySrcType_e::LocalCacheId);
    QCOMPARE(cover.src, SongEntity_c::audioSrcToKey(song));

    const QString base = m_store->cacheConfig->getCacheBasePath();
    // Empty image data is refused, so no empty cover file ends up in the cache.
    QVERIFY(!wait(SrcStore::writeTemp(QByteArray(), cover.src, base)));
    const auto written = wait(SrcStore::writeTempToSrc("png bytes", cover.src, base));
    QVERIFY(written);
    QCOMPARE(written->info->type, MySrcType_e::LocalCache);
    // The static writer builds the path from the base it is given, while the store's image cache
    // looks it up by id. Both must arrive at the same string, or written covers would never be
    // found.
    QCOMPARE(written->src, m_store->imageCache().getPathByLocalCacheId(cover.src).value());
    QCOMPARE(readTestFile(written->src), QByteArray("png bytes"));
    // the image locator of the cover now loads from the store's image cache
    const auto uri = wait(MySrcImageExtend_c::toUri(MySrcImage_c::fromMySrc(cover)));
    QCOMPARE(uri, QUrl::fromLocalFile(written->src));

    const auto hostile = wait(SrcStore::writeTemp("x", "../../../escaped", base));
    QVERIFY(hostile);
    // The cache path carries doubled and trailing slashes, so it is cleaned before being compared
    // with the absolute path Qt reports.
    QCOMPARE(QFileInfo(*hostile).absolutePath(), QDir::cleanPath(m_store->imageCache().getCacheDirPath()));

    // a cover file, or the image folder, that leads out of the cache base is not written through
    const QString outside = Folders::temporary() + "/outside";
    QVERIFY(QDir().mkpath(outside));
    // The image folder already exists thanks to the writes above, which this link needs. Its
    // target does not exist, so writing through it would create "cover" in the outside folder.
    QVERIFY(QFile::link(outside + "/cover", m_store->imageCache().getCacheDirPath() + "/trap"));
    QVERIFY(!wait(SrcStore::writeTemp("x", "trap", base)));
    QVERIFY(QDir(m_store->imageCache().getCacheDirPath()).removeRecursively());
    // The real folder has to go first so that the link can take its name, and cleanPath strips the
    // trailing slash, which a link name cannot have.
    QVERIFY(QFile::link(outside, QDir::cleanPath(m_store->imageCache().getCacheDirPath())));
    QVERIFY(!wait(SrcStore::writeTemp("x", "other", base)));
    QVERIFY(QDir(outside).isEmpty());
    QDir(outside).removeRecursively();
}

// Runs through the exit settings in turn on one store, with the clock moved by hand. The steps
// build on each other: imageMemoryClears keeps counting across them, and each step starts from the
// files the previous one left.
void SrcStoreTest::cleaningFollowsTheSettings()
{
    wait(m_store->initDo());
    int imageMemoryClears = 0;
    SrcStore::setImageMemoryCacheClearer([&imageMemoryClears] { ++imageMemoryClears; });
    auto &audio = m_store->audioCache();
    auto &image = m_store->imageCache();
    const qint64 day = 24LL * 3600 * 1000;
    // Puts two audio entries and a cover on disk and ages the entries by their last use: 10 days
    // pass between the two uses and 6 after the second. Called again after a clean to restore the
    // files; the clock moves on another 16 days each time.
    const auto fill = [&] {
        writeTestFile(audio.getEntryDirPath(1) + "audio_hq");
        writeTestFile(audio.getEntryDirPath(2) + "audio_hq");
        writeTestFile(image.getCacheDirPath() + "/cover");
        QVERIFY(wait(audio.addUse(1, MySrcPlain_c("1", MySrcInfo_c(MySrcType_e::LocalCacheId)))));
        m_clock->advance(10 * day);
        QVERIFY(wait(audio.addUse(2, MySrcPlain_c("2", MySrcInfo_c(MySrcType_e::LocalCacheId)))));
        m_clock->advance(6 * day); // entry 1 unused for 16 days, entry 2 for 6
    };
    fill();

    // With both flags off, long-unused cleaning touches nothing, even though entry 1 is 16 days
    // old.
    m_store->cacheConfig.edit().checkAudioCache = false;
    m_store->cacheConfig.edit().checkNetworkImageCache = false;
    m_store->setIsCleanWhenExit(CleanCacheType_e::OnlyLongTimeNotUse);
    wait(m_store->cleanWhenExit());
    QVERIFY(QFileInfo::exists(audio.getEntryDirPath(1)));
    QCOMPARE(imageMemoryClears, 0);

    // Back on the default flags, the same setting removes entry 1 and keeps entry 2, unused for 6
    // days. The cover file stays, but the image memory cache is cleared.
    m_store->cacheConfig.assign(MyCacheConfig_c());
    wait(m_store->cleanWhenExit());
    QVERIFY(!QFileInfo::exists(audio.getEntryDirPath(1)));
    QVERIFY(QFileInfo::exists(audio.getEntryDirPath(2) + "audio_hq"));
    QVERIFY(QFileInfo::exists(image.getCacheDirPath() + "/cover"));
    QCOMPARE(imageMemoryClears, 1);

    m_store->setIsCleanWhenExit(CleanCacheType_e::All);
    wait(m_store->cleanWhenExit()); // the defaults clear the audio cache, not the covers
    // All removes the whole audio folder, including the recently used entry that the previous step
    // kept.
    QVERIFY(!QFileInfo::exists(audio.getCacheDirPath()));
    QVERIFY(QFileInfo::exists(image.getCacheDirPath() + "/cover"));
    QCOMPARE(imageMemoryClears, 2);

    // Both flags are off again, so the removals below can come only from the argument to
    // clearCache.
    m_store->cacheConfig.edit().checkAudioCache = false;
    m_store->cacheConfig.edit().checkNetworkImageCache = false;
    fill();
    wait(m_store->clearCache(true)); // whatever the flags say
    QVERIFY(!QFileInfo::exists(audio.getCacheDirPath()));
    QVERIFY(!QFileInfo::exists(image.getCacheDirPath()));
    QCOMPARE(imageMemoryClears, 3);

    m_store->setIsCleanWhenExit(CleanCacheType_e::No);
    fill();
    wait(m_store->cleanWhenExit());
    // Entry 1 is again 16 days unused, so its survival comes from the No setting and not from its
    // age.
    QVERIFY(QFileInfo::exists(audio.getEntryDirPath(1)));
}

void SrcStoreTest::downloadControllerIsMadeOnce()
{
    DownloadSrcController *c = m_store->getDownloadController();
    // Later calls must return the same object, since its state and item list belong to one running
    // download queue.
    QCOMPARE(m_store->getDownloadController(), c);
    QCOMPARE(c->state(), DownloadSrcState_e::Pause);
    QCOMPARE(c->currentIndex(), -1);
    QVERIFY(c->items.isEmpty());
    QCOMPARE(c->succeeded + c->alreadyPresent, 0);
    // The static accessor has to find this fixture's store, although init builds a new one for
    // each row.
    QCOMPARE(SrcStore::to(), m_store.get());
}

WVN_TEST_MAIN(SrcStoreTest)
#include "src_store_test.moc"
