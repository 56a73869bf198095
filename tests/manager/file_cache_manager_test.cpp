// test-label: cache
#include "quillon/util/logger.h"
#include "support/file_fixture.h"
#include "support/test_support.h"

#include "database/db_test_util.h"
#include "database/manager/database.h"
#include "database/sql/file_cache.h"
#include "manager/file_cache_manager.h"
#include "quillon/util/files.h"

#include <QDir>
#include <QFile>

namespace {

MySrcPlain_c source(MySrcType_e kind, const QString &text)
{
    return MySrcPlain_c(text, MySrcInfo_c(kind));
}

SongAudioSrc_c audio(MySrcType_e kind, const QString &text)
{
    return SongAudioSrc_c(text, SongAudioSrcInfo_c(kind));
}

// A failed query, an empty result and a missing record all come back as nullopt, so callers cannot
// tell them apart.
std::optional<FileCacheEntityDB> row(qint64 id)
{
    const auto rows = wait(WvnDataBase::fileCache().gets({id}));
    return rows && !rows->isEmpty() ? rows->first() : std::nullopt;
}

// Gives -1 when there is no record, which keeps a missing row distinct from any real count.
qint64 useNum(qint64 id)
{
    const auto r = row(id);
    return r ? r->info.useNum : -1;
}

// An empty string stands both for a missing record and for a record without data.
QString rowData(qint64 id)
{
    const auto r = row(id);
    return r && r->info.data ? *r->info.data : QString();
}

} // namespace

// Drives an audio cache manager over a temporary folder, a real database layer, a hand-moved clock
// and a downloader that only writes a small file. The database record for an id says where its
// content lies and when it was last used, while the files lie in the entry folder or wherever the
// record points. The tests set up records and files separately, so they can make the two disagree,
// and then check lookups, fetches, eviction and removal. All state is rebuilt for each test, but
// the database itself is opened once.
class FileCacheManagerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void layoutAndKeys();
    void entryFilesAreFoundAndUsesCounted();
    void goneFolderIsFetchedAgain();
    void cachedStreamIsNotFetchedAgain();
    void neverWrittenThroughALinkOut_data();
    void neverWrittenThroughALinkOut();
    void localCopiesStandForNetworkSources();
    void getToCacheDirFileOnlyForNetworkKinds();
    void evictionByAge();
    void evictionRefusesAnythingOutsideTheBase();
    void clearCacheRefusesALinkedFolder();
    void removedEntryIsFoundNoMore();
    void sizeOfTheCache();

private:
    // The cache base is a subfolder of the temporary folder, which leaves room beside it for files
    // that count as outside the cache.
    QString base() const { return m_base->path() + "/cache"; }
    std::unique_ptr<QTemporaryDir> m_base;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<WvnFileCacheManager_c> m_audio;
    // Counts calls of the fake downloader. Zero after a request means it was answered from disk or
    // refused.
    int m_downloads = 0;
};

void FileCacheManagerTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

void FileCacheManagerTest::init()
{
    // The database outlives a single test, so rows left by the previous one must go, or reused ids
    // such as 12 and 50 would start with old records.
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    m_base = std::make_unique<QTemporaryDir>();
    m_clock = std::make_unique<ManualClock>(1700000000000LL);
    // Clock gets a bare pointer and m_clock keeps the ownership, so cleanup() has to uninstall it
    // before destroying the clock.
    Clock::install(m_clock.get());
    m_audio = std::make_unique<WvnFileCacheManager_c>(
        WvnFileCacheManager_c::audioFlag, WvnFileCacheManager_c::audioDirName, [this] { return base(); });
    m_downloads = 0;
    // Stands in for the network: it writes the target file and hands its path back, so a fetch
    // always succeeds once it is reached.
    m_audio->setDownloader([this](MySrcPlain_c, QString target, WvnFileCacheManager_c::ProgressFn)
                               -> QCoro::Task<std::optional<QString>> {
        ++m_downloads;
        writeTestFile(target, "fetched");
        co_return target;
    });
}

void FileCacheManagerTest::cleanup()
{
    m_audio.reset();
    // Uninstalled before m_clock is destroyed, so that Clock is not left pointing at a dead
    // object.
    Clock::install(nullptr);
    m_clock.reset();
}

void FileCacheManagerTest::layoutAndKeys()
{
    // The doubled slashes are part of the expected text, because these are plain string
    // comparisons and not path comparisons.
    QCOMPARE(m_audio->getCacheDirPath(), base() + "//wavenest//audio/");
    QCOMPARE(m_audio->getEntryDirPath(42), base() + "//wavenest//audio//42/");
    QCOMPARE(m_audio->getPathByLocalCacheId("42"), base() + "//wavenest//audio//42");
    // An id that climbs out of the folder, or an empty one, yields no path at all.
    QVERIFY(!m_audio->getPathByLocalCacheId("../../etc"));
    QVERIFY(!m_audio->getPathByLocalCacheId(""));
    const QString key = QStringLiteral("9e107d9d372bb6826bd81d3542a419d6");
    // The id depends on the key's text alone, is not negative, and differs when only the letter
    // case differs.
    QCOMPARE(WvnFileCacheManager_c::idOfKey(key), WvnFileCacheManager_c::idOfKey(QString(key)));
    QVERIFY(WvnFileCacheManager_c::idOfKey(key) >= 0);
    QVERIFY(WvnFileCacheManager_c::idOfKey(key) != WvnFileCacheManager_c::idOfKey(key.toUpper()));
    QCOMPARE(WvnMediaSrcLockCache_c::getAudioName("hq"), QStringLiteral("audio_hq"));
    QCOMPARE(WvnMediaSrcLockCache_c::getVideoName("upper"), QStringLiteral("video_upper"));
}

void FileCacheManagerTest::entryFilesAreFoundAndUsesCounted()
{
    QVERIFY(!wait(m_audio->getCacheFilelist(7))); // no record
    const QString entry = m_audio->getEntryDirPath(7);
    // Written in reverse order on purpose: the list expected below has audio_hq before
    // video_upper.
    writeTestFile(entry + "video_upper");
    writeTestFile(entry + "audio_hq");
    QVERIFY(QFile::link(entry + "audio_hq", entry + "link")); // links are no files of the entry
    writeTestFile(entry + ".audio_sq.1-1.part");              // nor is a file still being written
    QVERIFY(wait(m_audio->addUse(7, source(MySrcType_e::LocalCacheId, "7"))));
    QCOMPARE(useNum(7), 1);
    QCOMPARE(row(7)->flag, WvnFileCacheManager_c::audioFlag);

    // Moves time on so that the use time of the lookup can be told from that of addUse.
    m_clock->advance(1000);
    const auto files = wait(m_audio->getCacheFilelist(7));
    QVERIFY(files);
    QCOMPARE(*files, (QStringList{QDir(entry).absoluteFilePath("audio_hq"), QDir(entry).absoluteFilePath("video_upper")}));
    // The lookup returns before its use is stored, so the count is polled; an immediate comparison
    // could still see 1.
    QTRY_COMPARE(useNum(7), 2); // recorded without waiting
    QCOMPARE(row(7)->info.useTime, m_clock->nowMs());
}

void FileCacheManagerTest::goneFolderIsFetchedAgain()
{
    // Only the record is made and no folder is written, which is the state that eviction leaves
    // behind.
    QVERIFY(wait(m_audio->addUse(8, source(MySrcType_e::LocalCacheId, "8"))));
    QVERIFY(!wait(m_audio->getCacheFilelist(8))); // its folder was evicted
    // A lookup that finds no files does not count as a use.
    QCOMPARE(useNum(8), 1);

    WvnMediaSrcLockCache_c job{8, audio(MySrcType_e::UrlLink, "http://h/a.mp3"), std::nullopt, "audio_sq"};
    const auto file = wait(m_audio->putSrcToDirFile(job, 8, job.fileName));
    QCOMPARE(file, m_audio->getEntryDirPath(8) + "/audio_sq");
    QCOMPARE(m_downloads, 1);
    QVERIFY(QFileInfo(*file).isFile());
    // The fetch counts as the second use, after the addUse at the top.
    QTRY_COMPARE(useNum(8), 2);
    QCOMPARE(rowData(8), source(MySrcType_e::LocalCacheId, "8").toString());
}

void FileCacheManagerTest::cachedStreamIsNotFetchedAgain()
{
    const QString entry = m_audio->getEntryDirPath(9);
    writeTestFile(entry + "audio_hq", "cached");
    writeTestFile(entry + "video_upper");
    QVERIFY(wait(m_audio->addUse(9, source(MySrcType_e::LocalCacheId, "9"))));
    WvnMediaSrcLockCache_c job{9, audio(MySrcType_e::AliDrive, "file-id"), std::nullopt, "audio_hq"};
    // The stream asked for is already in the folder under that name, so its path comes back
    // without a call to the downloader.
    const auto file = wait(m_audio->putSrcToDirFile(job, 9, "audio_hq"));
    QCOMPARE(file, QDir(entry).absoluteFilePath("audio_hq"));
    QCOMPARE(m_downloads, 0);
    // another quality of the same entry is fetched beside it
    QVERIFY(wait(m_audio->putSrcToDirFile(job, 9, "audio_sq")));
    QCOMPARE(m_downloads, 1);
    // The explicit use, the hit and the fetch make at least three, and they may be stored after
    // the calls return.
    QTRY_VERIFY(useNum(9) >= 3);
}

void FileCacheManagerTest::neverWrittenThroughALinkOut_data()
{
    QTest::addColumn<QString>("link");   // below the cache base
    QTest::addColumn<QString>("target"); // below the temporary folder
    QTest::addColumn<bool>("written");
    // Each row places one link on the way to entry 12. What decides is where the link ends up, not
    // that it is a link: a target still inside the cache is written to.
    QTest::newRow("the entry folder leads out") << "wavenest/audio/12" << "outside" << false;
    QTest::newRow("the cache folder leads out") << "wavenest" << "outside" << false;
    QTest::newRow("the entry folder leads to another entry") << "wavenest/audio/12" << "cache/wavenest/audio/13"
                                                             << true;
}

void FileCacheManagerTest::neverWrittenThroughALinkOut()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(bool, written);
    const QString to = m_base->path() + u'/' + target;
    QVERIFY(QDir().mkpath(to));
    // Creates only the parent of the link. The last part of the path must stay free, or
    // QFile::link would fail on the existing name.
    QVERIFY(QDir().mkpath(QFileInfo(base() + u'/' + link).absolutePath()));
    QVERIFY(QFile::link(to, base() + u'/' + link));
    LogCapture log;
    WvnMediaSrcLockCache_c job{12, audio(MySrcType_e::UrlLink, "http://h/a.mp3"), std::nullopt, "audio_sq"};
    const auto file = wait(m_audio->putSrcToDirFile(job, 12, job.fileName));
    QCOMPARE(bool(file), written);
    // A refusal has to come before the downloader is called, since the downloader writes to
    // whatever target it is given.
    QCOMPARE(m_downloads, written ? 1 : 0);
    QCOMPARE(log.count(MyLogLevel::SEVERE, "WvnFileCacheManager_c.putSrcToDirFile"), written ? 0 : 1);
    if (!written)
        QVERIFY(QDir(to).isEmpty());
}

void FileCacheManagerTest::localCopiesStandForNetworkSources()
{
    // a finished download points the key at the user's file
    const QString download = m_base->path() + "/下载/晴天 - 周杰伦.mp3";
    writeTestFile(download);
    // A Local record points straight at the file, so no entry folder is needed for id 10.
    QVERIFY(wait(m_audio->addUse(10, source(MySrcType_e::Local, download))));
    QCOMPARE(wait(m_audio->getCacheFilelist(10)), QStringList{download});
    QCOMPARE(wait(m_audio->getCacheEntry(10))->kind, MySrcType_e::Local); // it plays as the user's own file
    // With the file gone the record alone is not enough, and the lookup gives nothing.
    QVERIFY(QFile::remove(download));
    QVERIFY(!wait(m_audio->getCacheFilelist(10)));

    // an uploaded folder lists its files
    const QString folder = m_base->path() + "/up";
    writeTestFile(folder + "/a.flac");
    // A LocalCache record may name a folder, in which case the files inside it are returned
    // instead of the folder path.
    QVERIFY(wait(m_audio->addUse(11, source(MySrcType_e::LocalCache, folder))));
    QCOMPARE(wait(m_audio->getCacheFilelist(11)), QStringList{folder + "/a.flac"});

    // a local job is its own copy: nothing fetched, nothing written
    const QString own = m_base->path() + "/own.mp3";
    writeTestFile(own);
    WvnMediaSrcLockCache_c job{12, audio(MySrcType_e::Local, own), std::nullopt, "audio_hq"};
    QCOMPARE(wait(m_audio->putSrcToDirFile(job, 12, "audio_hq")), own);
    // The same job is changed step by step from here. A cache id, an asset and a missing source
    // are neither local files to return nor things to fetch, so each gives nothing.
    job.audioSrc = audio(MySrcType_e::LocalCacheId, "12");
    QVERIFY(!wait(m_audio->putSrcToDirFile(job, 12, "audio_hq")));
    job.audioSrc = audio(MySrcType_e::Asset, "assets/images/music_icon.png");
    QVERIFY(!wait(m_audio->putSrcToDirFile(job, 12, "audio_hq")));
    job.audioSrc.reset();
    QVERIFY(!wait(m_audio->putSrcToDirFile(job, 12, "audio_hq")));
    QCOMPARE(m_downloads, 0);
    // Not even an empty entry folder may be left by the four calls above.
    QVERIFY(!QFileInfo::exists(m_audio->getEntryDirPath(12)));

    // a video job uses its video stream
    job.videoSrc = SongVideoSrc_c("http://h/v.mp4", SongVideoSrcInfo_c(MySrcType_e::UrlLink));
    // audioSrc is still empty from the step before, so only the video source can have supplied
    // this download.
    QVERIFY(wait(m_audio->putSrcToDirFile(job, 12, "video_upper")));
    QCOMPARE(m_downloads, 1);
}

void FileCacheManagerTest::getToCacheDirFileOnlyForNetworkKinds()
{
    // These kinds name something already on the device or nothing playable, so they get no target
    // path in the cache.
    for (auto kind : {MySrcType_e::Local, MySrcType_e::LocalCache, MySrcType_e::LocalCacheId, MySrcType_e::Asset,
             MySrcType_e::Disable, MySrcType_e::Undefined})
        QVERIFY(!m_audio->getToCacheDirFile(13, source(kind, "x"), "audio_hq"));
    for (auto kind : {MySrcType_e::Bili, MySrcType_e::UrlLink, MySrcType_e::AliDrive, MySrcType_e::BaiduPan,
             MySrcType_e::Webdav, MySrcType_e::MyLink, MySrcType_e::MyId, MySrcType_e::MyCos})
        QCOMPARE(m_audio->getToCacheDirFile(13, source(kind, "x"), "audio_hq"),
            m_audio->getEntryDirPath(13) + "/audio_hq");
    // a name never leaves the entry
    QCOMPARE(m_audio->getToCacheDirFile(13, source(MySrcType_e::UrlLink, "x"), "../../evil"),
        m_audio->getEntryDirPath(13) + "/.._.._evil");
    // Handing out a target path also records a use, but later, hence the polling.
    QTRY_VERIFY(useNum(13) > 0);
    QCOMPARE(rowData(13), source(MySrcType_e::LocalCacheId, "13").toString());
}

void FileCacheManagerTest::evictionByAge()
{
    const qint64 day = 24LL * 3600 * 1000;
    const QString oldEntry = m_audio->getEntryDirPath(20);
    const QString newEntry = m_audio->getEntryDirPath(21);
    const QString oldFile = m_audio->getCacheDirPath() + "/loose.mp3";
    const QString download = m_base->path() + "/dl/song.mp3";
    writeTestFile(oldEntry + "audio_hq");
    writeTestFile(newEntry + "audio_hq");
    writeTestFile(oldFile);
    writeTestFile(download);
    QVERIFY(wait(m_audio->addUse(20, source(MySrcType_e::LocalCacheId, "20"))));
    QVERIFY(wait(m_audio->addUse(22, source(MySrcType_e::LocalCache, oldFile))));
    QVERIFY(wait(m_audio->addUse(23, source(MySrcType_e::Local, download))));
    // Records 20, 22 and 23 now lie 16 days back, while 21 is used at the new time.
    m_clock->advance(16 * day);
    QVERIFY(wait(m_audio->addUse(21, source(MySrcType_e::LocalCacheId, "21"))));

    // The cut-off lies one day after the first uses: 16 days have passed and 15 are kept. So 20,
    // 22 and 23 are too old and 21 stays.
    wait(m_audio->subCache(m_clock->nowMs() - 15 * day));
    QVERIFY(!QFileInfo::exists(oldEntry));
    QVERIFY(!QFileInfo::exists(oldFile));
    QVERIFY(QFileInfo::exists(newEntry + "audio_hq"));
    QVERIFY(QFileInfo::exists(download)); // the user's own file
    // the rows stay; the evicted key reads as nothing cached
    QCOMPARE(useNum(20), 1);
    QVERIFY(!wait(m_audio->getCacheFilelist(20)));
    QCOMPARE(wait(m_audio->getCacheFilelist(23)), QStringList{download});

    // strictly before the cut-off: a use at the cut-off itself stays
    QVERIFY(wait(m_audio->addUse(24, source(MySrcType_e::LocalCacheId, "24"))));
    writeTestFile(m_audio->getEntryDirPath(24) + "audio_hq");
    // The clock has not moved since entry 24 was used, so its use time equals the cut-off exactly.
    wait(m_audio->subCache(m_clock->nowMs()));
    QVERIFY(QFileInfo::exists(m_audio->getEntryDirPath(24) + "audio_hq"));
}

void FileCacheManagerTest::evictionRefusesAnythingOutsideTheBase()
{
    const QString outside = m_base->path() + "/precious";
    writeTestFile(outside + "/keep.mp3");
    writeTestFile(base() + "/other/keep.txt");
    writeTestFile(base() + "/下载/keep.mp3");
    const QString linked = m_audio->getCacheDirPath() + "/31";
    // The cache folder has to exist before a link can be placed in it.
    QDir().mkpath(m_audio->getCacheDirPath());
    QVERIFY(QFile::link(outside, linked));
    // Each record points at the base itself or at something that is not properly inside the cache
    // folder, by a direct path, by ".." steps or through a link. From the cache folder three steps
    // up reach the temporary folder, so "../../../precious" names the outside folder.
    const QList<std::pair<qint64, MySrcPlain_c>> hostile{
        {30, source(MySrcType_e::LocalCache, outside)},
        {31, source(MySrcType_e::LocalCacheId, "31")}, // the entry folder is a link to the outside
        {32, source(MySrcType_e::LocalCacheId, "../../../precious")},
        {33, source(MySrcType_e::LocalCacheId, "../other")},
        {34, source(MySrcType_e::LocalCache, m_audio->getCacheDirPath() + "/../../../precious/keep.mp3")},
        {35, source(MySrcType_e::LocalCache, base())}, // the base itself
        {37, source(MySrcType_e::LocalCache, base() + "/下载/keep.mp3")}, // under the base, beside the cache folder
    };
    // addUse stores these records as they are, so the check has to happen when they are read for
    // eviction.
    for (const auto &[id, src] : hostile)
        QVERIFY(wait(m_audio->addUse(id, src)));
    // Eviction is strict about the cut-off, so without this step the records would not be old
    // enough to be looked at.
    m_clock->advance(1000);

    LogCapture log;
    wait(m_audio->subCache(m_clock->nowMs()));
    QVERIFY(QFileInfo::exists(outside + "/keep.mp3"));
    QVERIFY(QFileInfo::exists(base() + "/other/keep.txt"));
    QVERIFY(QFileInfo::exists(base() + "/下载/keep.mp3"));
    // The link itself is left in place as well, not just what it leads to.
    QVERIFY(QFileInfo(linked).isSymLink());
    // Unlike an aged entry, whose row stays after its files are evicted, an invalid record is
    // removed.
    for (const auto &[id, src] : hostile)
        QVERIFY2(!row(id), qPrintable(src.toString())); // dropped from the bookkeeping
    // One warning for each of the seven records, so none is dropped silently.
    QCOMPARE(log.count(MyLogLevel::WARNING, "移除无效的缓存记录"), int(hostile.size()));

    // a lookup of a record whose entry is no id reads nothing and drops it too
    QVERIFY(wait(m_audio->addUse(36, source(MySrcType_e::LocalCacheId, "../other"))));
    QVERIFY(!wait(m_audio->getCacheFilelist(36)));
    QVERIFY(!row(36));
}

void FileCacheManagerTest::removedEntryIsFoundNoMore()
{
    // an entry folder whose audio was deleted by hand still holds its video
    const QString entry = m_audio->getEntryDirPath(50);
    writeTestFile(entry + "video_upper");
    QVERIFY(wait(m_audio->addUse(50, source(MySrcType_e::LocalCacheId, "50"))));
    // The whole folder goes, including the video, so that a later lookup cannot take the leftover
    // stream for a cached entry.
    QVERIFY(wait(m_audio->removeEntry(50)));
    QVERIFY(!row(50));
    QVERIFY(!QFileInfo::exists(entry));
    QVERIFY(!wait(m_audio->getCacheEntry(50)));

    // a record pointing at a cached file takes the file along; the user's own file stays
    const QString loose = m_audio->getCacheDirPath() + "/loose.mp3";
    const QString download = m_base->path() + "/下载/晴天.mp3";
    writeTestFile(loose);
    writeTestFile(download);
    QVERIFY(wait(m_audio->addUse(51, source(MySrcType_e::LocalCache, loose))));
    QVERIFY(wait(m_audio->addUse(52, source(MySrcType_e::Local, download))));
    // Entries 51 and 52 both name a single file, and the kind decides its fate: LocalCache is
    // deleted with the record, Local is only forgotten.
    QVERIFY(wait(m_audio->removeEntry(51)));
    QVERIFY(wait(m_audio->removeEntry(52)));
    QVERIFY(!QFileInfo::exists(loose));
    QVERIFY(QFileInfo::exists(download));
    QVERIFY(!row(51) && !row(52));

    // a cached path leading out of the cache folder loses its record, never its target
    const QString outside = m_base->path() + "/precious/keep.mp3";
    writeTestFile(outside);
    // The text begins with the cache folder, yet its three ".." steps lead to the precious folder.
    // Comparing the start of the path would not be enough to notice that.
    QVERIFY(wait(m_audio->addUse(53, source(MySrcType_e::LocalCache, m_audio->getCacheDirPath() + "/../../../precious/keep.mp3"))));
    LogCapture log;
    // Removal still reports success, because the record is gone even though the file was refused.
    QVERIFY(wait(m_audio->removeEntry(53)));
    QVERIFY(QFileInfo::exists(outside));
    QVERIFY(!row(53));
    QCOMPARE(log.count(MyLogLevel::WARNING, "缓存记录指向缓存目录之外"), 1);

    // Id 54 was never recorded, and removing it counts as success.
    QVERIFY(wait(m_audio->removeEntry(54))); // nothing to remove
}

void FileCacheManagerTest::clearCacheRefusesALinkedFolder()
{
    writeTestFile(m_audio->getEntryDirPath(40) + "audio_hq");
    wait(m_audio->clearCache());
    QVERIFY(!QFileInfo::exists(m_audio->getCacheDirPath()));
    QVERIFY(QFileInfo::exists(base() + "/wavenest")); // only the cache's own folder goes
    wait(m_audio->clearCache()); // nothing to clear

    // the cache folder itself leads elsewhere: nothing is deleted
    const QString outside = m_base->path() + "/precious";
    // The file lies in a subfolder named audio so that, once the link is in place, the cache
    // folder path resolves to exactly this folder.
    writeTestFile(outside + "/audio/keep.mp3");
    // The real folder must go first to free its name for the link.
    QVERIFY(QDir(base() + "/wavenest").removeRecursively());
    QVERIFY(QFile::link(outside, base() + "/wavenest"));
    LogCapture log;
    wait(m_audio->clearCache());
    QVERIFY(QFileInfo::exists(outside + "/audio/keep.mp3"));
    // The refusal is logged once at SEVERE. The two clears before it ran before the capture began.
    QCOMPARE(log.count(MyLogLevel::SEVERE, "文件删除失败"), 1);
}

void FileCacheManagerTest::sizeOfTheCache()
{
    // The cache folder does not exist yet, and that counts as size zero.
    QCOMPARE(wait(m_audio->getSize()), 0);
    writeTestFile(m_audio->getEntryDirPath(50) + "audio_hq", QByteArray(1000, 'a'));
    writeTestFile(m_audio->getEntryDirPath(51) + "video_upper", QByteArray(24, 'v'));
    writeTestFile(base() + "/elsewhere", QByteArray(7, 'e'));
    // The sum covers both entries, 1000 + 24 = 1024. The 7 bytes written under the base but beside
    // the cache folder are left out.
    QCOMPARE(wait(m_audio->getSize()), 1024);
}

// The moc file included below supplies the meta-object code that Qt needs for a Q_OBJECT class
// declared in a source file.
WVN_TEST_MAIN(FileCacheManagerTest)
#include "file_cache_manager_test.moc"
