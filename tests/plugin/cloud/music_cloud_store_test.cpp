// test-label: cloud
#include "support/test_support.h"
#include "support/wait.h"

#include "database/manager/database.h"
#include "fakes/fake_music_cloud.h"
#include "manager/file_cache_manager.h"
#include "manager/net_manager.h"
#include "plugin/cloud/music_cloud_store.h"
#include "quillon/manager/popup.h"
#include "quillon/util/parse.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "store/sources/src_store.h"
#include "support/file_fixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// 32 hex digits, an underscore and 40 hex digits make 73 characters: the form of an id that
// carries an MD5 and a SHA-1.
const QString kId = QStringLiteral("0123456789abcdef0123456789abcdef_0123456789abcdef0123456789abcdef01234567");

// A song with a single local audio source. The sid is 1 for all songs built here, so the songs of
// one queue differ by path and name alone.
SongEntity_c cloudLocalSong(const QString &path, const QString &name)
{
    SongEntity_c s(1, name, QStringLiteral("歌手"));
    s.audio = {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))};
    return s;
}

// Goes through the entity's own toJson, so the record has the form the service uses, with info as
// a JSON text inside a string.
Json fileJson(const QString &id, qint64 size, const QString &name = QStringLiteral("歌"))
{
    MusicCloudFileEntity_c f;
    f.fileNameId = id;
    f.size = size;
    f.info.name = name;
    return f.toJson();
}

// The files field of a directory is a text that holds a JSON array, not an array itself, so the
// list is dumped before it is put into the fake directory.
QString filesText(const QList<Json> &files)
{
    Json a = Json::array();
    for (const Json &f : files)
        a.push_back(f);
    return JsonHelper::dump(a);
}

using S = OutDriveUploadItemState_e;

} // namespace

// The tests prepare the directory and stored files in m_cloud, call the store and then compare its
// copy of the directory with that of the service. Most upload and removal cases first read the
// root directory, because without one doUpload and removeFiles return false.
class MusicCloudStoreTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void fileRecordJson();
    void directoryFiles_data();
    void directoryFiles();
    void songOfFile_data();
    void songOfFile();
    void callErrors_data();
    void callErrors();
    void removeQueryIsEncodedAndEmptySendsNothing();
    void uploadEdges();
    void removalLowersSizeAndSavesOrder();
    void uploadQueue();
    void hasFileHitSkipsThePut();
    void pauseDuringPutWaits();
    void resumedUploadKeepsTheDirectory_data();
    void resumedUploadKeepsTheDirectory();
    void readOlderThanAnEditIsDropped();
    void sameLyricIsReused();

private:
    // Writes a real file into the temporary directory, since uploads read from disk. The directory
    // is new for each test, so names can be used again.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(name);
        writeTestFile(path, bytes);
        return path;
    }
    // Answers the question for already created lyrics with an empty list and sets no other step. A
    // test that needs lyrics adds findLyric and addLyric to the result.
    UploadSteps quietSteps()
    {
        UploadSteps s;
        s.createdLyrics = []() -> QCoro::Task<std::optional<QList<LyricEntity_c>>> { co_return QList<LyricEntity_c>(); };
        return s;
    }
    static QList<S> states(const OutDriveUploadController_c &c)
    {
        QList<S> out;
        for (const auto &item : c.uploadList())
            out << item.state;
        return out;
    }
    // The store lets go of its controller when the queue has ended, so a null controller is the
    // sign to wait for. A pointer to the controller kept from before must not be used after this.
    void waitQueueGone()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->uploadController(), 20000);
    }

    // m_cloud is built on m_service and therefore declared after it; cleanup resets the two in the
    // opposite order.
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<FakeMusicCloud> m_cloud;
    std::unique_ptr<MusicCloudStore> m_store;
    std::unique_ptr<SrcStore> m_src;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The database is opened once for the whole run; init empties it before each test.
void MusicCloudStoreTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

void MusicCloudStoreTest::init()
{
    // Cache entries are written to the database, as uploadQueue shows, and would otherwise be
    // found by a later test.
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    MyPopup::get().resetForTests();
    m_service = std::make_unique<FakeService>();
    m_cloud = std::make_unique<FakeMusicCloud>(*m_service);
    m_dir = std::make_unique<QTemporaryDir>();
    MyUrl_e::resetToDefaults();
    // Set after the reset to defaults, which would undo it. From here on the addresses built from
    // this prefix lead to the loopback service.
    MyUrl_e::myUrl_prefix = m_service->prefix();
    WvnNetManager_c::resetForTests();
    QCoro::waitFor(WvnGlobalUtil_c::initDeviceInfo());
    m_src = std::make_unique<SrcStore>();
    wait(m_src->initDo());
    // Places the cache inside the temporary directory, so that its files vanish with the test.
    m_src->cacheConfig.edit().basePath = m_dir->path() + "/cache";
    m_store = std::make_unique<MusicCloudStore>();
}

void MusicCloudStoreTest::cleanup()
{
    // The store and the sources go first, while the service and the directory they work with still
    // exist.
    m_store.reset();
    m_src.reset();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    m_cloud.reset();
    m_service.reset();
    m_dir.reset();
}

void MusicCloudStoreTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

// Keys in the service's order, fileName null when absent; a broken "info" text is
// logged and gives an empty song, the rest still read.
void MusicCloudStoreTest::fileRecordJson()
{
    MusicCloudFileEntity_c f;
    f.fileNameId = kId;
    f.size = 12;
    f.info.name = QStringLiteral("晴天");
    f.lrcid = 3;
    const Json j = f.toJson();
    // The expected list is not in alphabetical order, so the check holds only as long as Json
    // keeps keys in the order they were added. Switching to a sorting JSON type would break the
    // order that is sent.
    QStringList keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys, (QStringList{"fileNameId", "size", "icon", "info", "lrcid", "fileName"}));
    QVERIFY(j["fileName"].is_null());
    QVERIFY(j["info"].is_string());
    const MusicCloudFileEntity_c back = MusicCloudFileEntity_c::fromJson(j);
    QCOMPARE(back.fileNameId, kId);
    QCOMPARE(back.info.name, QStringLiteral("晴天"));
    QCOMPARE(back.lrcid, 3);
    QVERIFY(!back.fileName);

    Json broken = j;
    // The value is still a valid JSON string; it is the text inside that cannot be parsed.
    broken["info"] = "{not json";
    const MusicCloudFileEntity_c b = MusicCloudFileEntity_c::fromJson(broken);
    QVERIFY(b.info.name.isEmpty());
    QCOMPARE(b.size, 12);
    const MusicCloudFileEntity_c empty = MusicCloudFileEntity_c::fromJson(Json::object());
    // A missing lyric id reads as -1, while a missing size reads as 0.
    QCOMPARE(empty.lrcid, -1);
    QCOMPARE(empty.size, 0);

    MusicCloudEntity_c dir;
    QCOMPARE(dir.saveContentDirs(), QStringLiteral("[]"));
    // sizes the service sent are counted without overflow
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    // Adding the largest value to one less than itself would overflow, which is undefined for
    // signed numbers. The sum has to stop at the maximum.
    dir.size = most - 1;
    dir.addSize(most);
    QCOMPARE(dir.size, most);
    // A negative size is ignored and does not lower the total.
    dir.addSize(-5);
    QCOMPARE(dir.size, most);
    dir.size = 3;
    // With true the size is taken away: 3 minus the maximum stops at 0 and does not go below it.
    dir.addSize(most, true);
    QCOMPARE(dir.size, 0);
}

void MusicCloudStoreTest::directoryFiles_data()
{
    QTest::addColumn<QString>("files");
    QTest::addColumn<int>("count"); // -1: no list
    // An empty text means a directory with no files yet, which is different from a text that
    // cannot be read. The count -1 keeps the two apart.
    QTest::newRow("empty text: an empty list") << QString() << 0;
    QTest::newRow("an object: no list") << QStringLiteral("{}") << -1;
    QTest::newRow("not JSON: no list") << QStringLiteral("[{") << -1;
    QTest::newRow("two files") << filesText({fileJson(kId, 1), fileJson("b", 2)}) << 2;
    // One bad field makes the whole list unreadable. Dropping just that record would let a later
    // save delete it from the directory.
    QTest::newRow("a field of the wrong type: no list") << QStringLiteral("[{\"size\":\"x\"}]") << -1;
}

void MusicCloudStoreTest::directoryFiles()
{
    QFETCH(QString, files);
    QFETCH(int, count);
    MusicCloudEntity_c dir;
    dir.files = files;
    // A null pointer means that the text could not be read. On success the parsed list also stays
    // in dir.fileList.
    const auto *list = dir.parseContentFiles();
    QCOMPARE(list ? int((*list)->size()) : -1, count);
    QCOMPARE(dir.fileList.has_value(), count >= 0); // unparsed ones are parsed again next time
    // The rows for display follow the same rule: no list for an unreadable text, an empty one for
    // an empty text.
    const auto rows = dir.getContentList();
    QCOMPARE(rows ? int(rows->size()) : -1, count);
}

void MusicCloudStoreTest::songOfFile_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<qint64>("lrcid");
    QTest::addColumn<bool>("digests");
    QTest::addColumn<QString>("lyric"); // empty: no binding
    // A lyric id counts from 1 upwards, and the binding is its decimal text. The next two rows
    // show that neither 0 nor -1 binds anything.
    QTest::newRow("73-character id, lyric 1") << kId << qint64(1) << true << "1";
    QTest::newRow("lyric 0: none") << kId << qint64(0) << true << "";
    QTest::newRow("lyric -1: none") << kId << qint64(-1) << true << "";
    // The digests are taken from the id only if it splits at the underscore into exactly two
    // parts. This id gives one part and the next one three.
    QTest::newRow("id without _: no digests") << QStringLiteral("abc") << qint64(-1) << false << "";
    QTest::newRow("id with two _: no digests") << QStringLiteral("a_b_c") << qint64(-1) << false << "";
}

void MusicCloudStoreTest::songOfFile()
{
    QFETCH(QString, id);
    QFETCH(qint64, lrcid);
    QFETCH(bool, digests);
    QFETCH(QString, lyric);
    MusicCloudFileEntity_c f;
    f.fileNameId = id;
    f.size = 99;
    f.lrcid = lrcid;
    f.info.name = QStringLiteral("晴天");
    f.info.duration = 5000;
    const SongEntity_c s = f.toSong();
    // The sid is the same for all rows; the file is identified by the source of its audio.
    QCOMPARE(s.sid, 1000000);
    QCOMPARE(s.name, QStringLiteral("晴天"));
    QCOMPARE(s.audio.size(), 1);
    QCOMPARE(s.audio.first().src, id);
    QCOMPARE(s.audio.first().info->type, MySrcType_e::MyId);
    QCOMPARE(s.audio.first().info->duration, 5000);
    QCOMPARE(s.audio.first().info->hash_md5.has_value(), digests);
    QCOMPARE(s.lyric.src, lyric);
}

void MusicCloudStoreTest::callErrors_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("toast"); // empty: none
    // Ties one call and its path to a failing code and the text to be shown. The same code has
    // different texts in different calls: 4011 is a failed read for url and a failed upload for
    // upload, so one common table would not do.
    const auto row = [](const char *name, const QString &call, const char *path, int code, const QString &toast) {
        QTest::newRow(name) << call << QString::fromLatin1(path) << code << toast;
    };
    row("root 4011", "root", FakeMusicCloud::rootDirPath, 4011, "云盘根目录获取失败");
    row("vip 4011", "vip", FakeMusicCloud::vipPath, 4011, "云盘信息获取失败");
    row("set 4010", "set", FakeMusicCloud::setDirPath, 4010, "缺少云盘文件夹信息");
    row("set 4001", "set", FakeMusicCloud::setDirPath, 4001, "没有权限修改该云盘文件夹");
    row("set 4011", "set", FakeMusicCloud::setDirPath, 4011, "修改云盘文件夹信息失败");
    row("has-file 5000: silent", "has", FakeMusicCloud::hasFilePath, 5000, "");
    row("upload 4010", "upload", FakeMusicCloud::uploadUrlPath, 4010, "缺少文件信息");
    row("upload 4011", "upload", FakeMusicCloud::uploadUrlPath, 4011, "上传失败");
    row("upload 4015", "upload", FakeMusicCloud::uploadUrlPath, 4015, "文件太大，上传失败");
    row("upload 4017", "upload", FakeMusicCloud::uploadUrlPath, 4017, "上传次数过多");
    row("upload 5000", "upload", FakeMusicCloud::uploadUrlPath, 5000, "服务器异常");
    row("url 4010", "url", FakeMusicCloud::fileUrlPath, 4010, "缺少文件信息");
    row("url 4011", "url", FakeMusicCloud::fileUrlPath, 4011, "读取文件失败");
    row("url 5000", "url", FakeMusicCloud::fileUrlPath, 5000, "服务器异常");
    row("remove 4010", "remove", FakeMusicCloud::removePath, 4010, "缺失要删除的文件信息");
    row("remove 5000", "remove", FakeMusicCloud::removePath, 5000, "删除失败");
}

// Every failed code gives nothing (or false) and shows its own table's text.
void MusicCloudStoreTest::callErrors()
{
    QFETCH(QString, call);
    QFETCH(QString, path);
    QFETCH(int, code);
    QFETCH(QString, toast);
    // Replaces the fake's normal answer on this path by an envelope with the failing code.
    m_service->on(path, FakeReply::envelope(code));
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    const QString song = file("a.mp3", "abc");
    // Starts as false, so a call name in the table that matches no branch fails the test instead
    // of passing. For root and vip the store's own field must stay empty too.
    bool failed = false;
    if (call == "root")
        failed = !wait(m_store->cloud_netGetRootDir()) && !m_store->cloudDir;
    else if (call == "vip")
        failed = !wait(m_store->cloud_getVipInfo()) && !m_store->cloudUserInfo;
    else if (call == "set")
        failed = !wait(m_store->cloud_netSetDir(MusicCloudEntity_c()));
    else if (call == "has")
        failed = !wait(m_store->cloud_hasFile("a", "b"))->isSuccess();
    else if (call == "upload")
        failed = !wait(m_store->cloud_netUpload(MyCancelToken(), song, 3, "m", "s", {}, {}, -1, {}));
    else if (call == "url")
        failed = !wait(m_store->cloud_netGetFileUrl(kId));
    else if (call == "remove")
        failed = !wait(m_store->cloud_netRemoveFile({kId}));
    QVERIFY(failed);
    QStringList shown;
    for (const auto &args : toasts)
        shown << args.at(0).toString();
    // Compares the whole list, so a second toast for the same failure would also be caught.
    QCOMPARE(shown, toast.isEmpty() ? QStringList() : QStringList{toast});
}

void MusicCloudStoreTest::removeQueryIsEncodedAndEmptySendsNothing()
{
    // Removing nothing counts as a success and causes no request.
    QVERIFY(wait(m_store->cloud_netRemoveFile({})));
    QCOMPARE(m_service->count(FakeMusicCloud::removePath), 0);
    m_cloud->stored.insert("a", "1");
    // This name contains & and =. Unencoded it would be read as two parameters, b and c, and the
    // wrong files would be named.
    m_cloud->stored.insert("b&hash=c", "2");
    QVERIFY(wait(m_store->cloud_netRemoveFile({"a", "b&hash=c"})));
    const FakeRequest r = m_service->requestsTo(FakeMusicCloud::removePath).first();
    QVERIFY2(r.target.endsWith("?hash=a&hash=b%26hash%3Dc"), qPrintable(r.target));
    QCOMPARE(r.query.allQueryItemValues("hash", QUrl::FullyDecoded), (QStringList{"a", "b&hash=c"}));
    QVERIFY(m_cloud->stored.isEmpty());
}

// An empty file sends nothing; 4013 gives the stored name without a PUT; a PUT
// answered 201 is a failure; the PUT carries the length and the MD5.
void MusicCloudStoreTest::uploadEdges()
{
    const QString empty = file("empty.mp3", "");
    // The size 0 is turned down before the service is asked, so not even the request for an upload
    // address is seen.
    QVERIFY(!wait(m_store->cloud_netUpload(MyCancelToken(), empty, 0, "m", "s", {}, {}, -1, {})));
    QVERIFY(m_service->requests().isEmpty());

    const QByteArray bytes(3000, 'x');
    const QString path = file("a.mp3", bytes);
    // The fake derives the id from the content, and its two parts are the digests the upload
    // expects.
    const QString id = FakeMusicCloud::idOf(bytes);
    const QStringList parts = id.split('_');
    qint64 lastSent = 0;
    // Passes lyric id 7 and records the progress. The last report must equal the full 3000 bytes.
    const auto sent = wait(m_store->cloud_netUpload(MyCancelToken(), path, bytes.size(), parts[0], parts[1], {}, {},
                                                    7, [&lastSent](qint64 s, qint64) { lastSent = s; }));
    QVERIFY(sent);
    QCOMPARE(sent->src, id);
    QCOMPARE(sent->info->type, MySrcType_e::MyId);
    QCOMPARE(m_cloud->stored.value(id), bytes);
    QCOMPARE(lastSent, bytes.size());
    const FakeRequest ask = m_service->requestsTo(FakeMusicCloud::uploadUrlPath).first();
    QCOMPARE(ask.query.queryItemValue("lrcid"), QStringLiteral("7"));

    // The first upload has put the file into m_cloud, so the same call now meets a file that is
    // already stored.
    m_service->clearRequests();
    const auto again = wait(m_store->cloud_netUpload(MyCancelToken(), path, bytes.size(), parts[0], parts[1], {}, {},
                                                     -1, {}));
    QVERIFY(again);
    QCOMPARE(again->src, id);
    QCOMPARE(m_service->count(FakeMusicCloud::putPath), 0);
    // A lyric id of -1 stands for none and is left out of the query instead of being sent as a
    // number.
    QVERIFY(!m_service->requestsTo(FakeMusicCloud::uploadUrlPath).first().query.hasQueryItem("lrcid"));

    // With the file gone from the fake, a PUT is needed again, and this time its status is 201.
    // The count of 1 below belongs to this attempt, since the one before sent no PUT.
    m_cloud->stored.clear();
    m_cloud->putStatus = 201;
    QVERIFY(!wait(m_store->cloud_netUpload(MyCancelToken(), path, bytes.size(), parts[0], parts[1], {}, {}, -1, {})));
    QCOMPARE(m_service->count(FakeMusicCloud::putPath), 1);
}

void MusicCloudStoreTest::removalLowersSizeAndSavesOrder()
{
    // No directory has been read yet, so there is nothing to remove from.
    QVERIFY(!wait(m_store->removeFiles({"a"})));
    // The sizes 100, 20 and 3 add up to the 123 set below. Both must agree, because a removal
    // subtracts the sizes of the removed records from the total.
    m_cloud->dir["files"] = filesText({fileJson("a", 100), fileJson("b", 20), fileJson("c", 3)});
    m_cloud->dir["size"] = 123;
    m_cloud->stored.insert("a", "1");
    m_cloud->stored.insert("c", "3");
    QVERIFY(wait(m_store->cloud_netGetRootDir()));
    // The header shows the used size next to the limit, and the limit comes from this call: 10 <<
    // 30 bytes, which is 10 GiB. The LL suffix is needed because the value does not fit in an int.
    QVERIFY(wait(m_store->cloud_getVipInfo()));
    QCOMPARE(m_store->headerText(), QStringLiteral("我的云盘（") + MyParse_c::formatFileSizeToStr(123) + " / "
             + MyParse_c::formatFileSizeToStr(10LL << 30) + QStringLiteral("）"));
    // The ids are given in another order than the directory has them. 123 - 3 - 100 leaves 20.
    QVERIFY(wait(m_store->removeFiles({"c", "a"})));
    QCOMPARE(m_store->cloudDir->size, 20);
    // the whole directory went to the service
    QCOMPARE(m_cloud->dir["size"].get<qint64>(), 20);
    // Reads the copy held by the service and not the store's, to show that the list was saved
    // along with the size.
    MusicCloudEntity_c saved = MusicCloudEntity_c::fromJson(m_cloud->dir);
    QCOMPARE(saved.parseContentFiles() ? (*saved.parseContentFiles())->size() : -1, 1);
    QCOMPARE(saved.fileList->first().fileNameId, QStringLiteral("b"));

    // a refused removal changes nothing
    m_service->on(FakeMusicCloud::removePath, FakeReply::envelope(5000));
    // The service refuses, so the file stays listed and the size stays at 20; the directory is
    // changed only after a successful removal.
    QVERIFY(!wait(m_store->removeFiles({"b"})));
    QCOMPARE(m_store->cloudDir->size, 20);
}

// One new file goes up and lands at the front of the directory, which is saved; a
// file the directory holds is ignored; an empty one fails; the cloud song then plays
// from the local file.
void MusicCloudStoreTest::uploadQueue()
{
    QVERIFY(!m_store->doUpload({cloudLocalSong(file("x.mp3", "x"), "x")}, quietSteps())); // no directory yet
    const QByteArray known = "known bytes", fresh = "fresh bytes!";
    // The id is made from the content, so the local file with the same bytes is recognised by its
    // digests although its name is different.
    m_cloud->dir["files"] = filesText({fileJson(FakeMusicCloud::idOf(known), known.size())});
    m_cloud->dir["size"] = known.size();
    QVERIFY(wait(m_store->cloud_netGetRootDir()));
    const QString freshPath = file("fresh.mp3", fresh);
    QVERIFY(m_store->doUpload({cloudLocalSong(freshPath, "新歌"), cloudLocalSong(file("known.mp3", known), "旧歌"),
                               cloudLocalSong(file("empty.mp3", ""), "空")},
                              quietSteps()));
    // A guarded pointer, because the controller goes away when the queue ends; it then turns null
    // instead of dangling.
    QPointer<OutDriveUploadController_c> c(m_store->uploadController());
    QVERIFY(c);
    QList<S> seen;
    // Index 1 is the file that the directory already holds. Its states are collected while the
    // queue runs, since they cannot be read once the controller is gone.
    connect(c.data(), &OutDriveUploadController_c::itemChanged, this, [&seen, c](int i) {
        if (c && i == 1)
            seen << c->uploadList().at(1).state;
    });
    waitQueueGone();
    QVERIFY(seen.contains(S::Ignore));
    QVERIFY(!seen.contains(S::UPloadingFile));
    // Of the three songs one was stored: the known file was passed over and the empty one failed,
    // without stopping the queue.
    QCOMPARE(m_cloud->stored.size(), 1);
    const QString id = FakeMusicCloud::idOf(fresh);
    QCOMPARE(m_cloud->stored.value(id), fresh);
    // saved at once with the new file in front, and read again after the pass
    const auto *files = m_store->cloudDir->parseContentFiles();
    QVERIFY(files);
    QCOMPARE((*files)->size(), 2);
    QCOMPARE((*files)->first().fileNameId, id);
    QCOMPARE((*files)->first().info.name, QStringLiteral("新歌"));
    QCOMPARE((*files)->first().fileName, QStringLiteral("fresh.mp3"));
    // 11 + 12 = 23 bytes; the known file is not counted a second time.
    QCOMPARE(m_store->cloudDir->size, known.size() + fresh.size());
    // playing the cloud song here finds the local file
    MusicCloudFileEntity_c rec = (*files)->first();
    // The cache entry is looked up under the key of the cloud source, not of the local one. It
    // names the original path, so the upload made no copy.
    const qint64 entry = WvnFileCacheManager_c::idOfKey(SongEntity_c::audioSrcToKey(rec.getAudioSrc()));
    const auto cached = wait(m_src->audioCache().getCacheEntry(entry));
    QVERIFY(cached);
    QCOMPARE(cached->files, QStringList{freshPath});
}

// The service stores the file already: no PUT, the record takes its name, size and
// file name from the answer, and the lyric id where the client has none.
void MusicCloudStoreTest::hasFileHitSkipsThePut()
{
    QVERIFY(wait(m_store->cloud_netGetRootDir()));
    const QByteArray bytes = "stored bytes";
    m_cloud->stored.insert(FakeMusicCloud::idOf(bytes), bytes);
    // Makes the question whether the file exists succeed. The address for an upload is then not
    // asked for either.
    m_cloud->hasFileHits = true;
    QVERIFY(m_store->doUpload({cloudLocalSong(file("s.mp3", bytes), "存")}, quietSteps()));
    waitQueueGone();
    QCOMPARE(m_service->count(FakeMusicCloud::uploadUrlPath), 0);
    QCOMPARE(m_service->count(FakeMusicCloud::putPath), 0);
    const auto *files = m_store->cloudDir->parseContentFiles();
    QVERIFY(files && !(*files)->isEmpty());
    // The local file is called s.mp3, so this name can only have come from the service.
    QCOMPARE((*files)->first().fileName, QStringLiteral("stored.mp3"));
    // The steps given here find no lyric, so the id 55 from the answer is taken over.
    QCOMPARE((*files)->first().lrcid, 55);
    QCOMPARE((*files)->first().size, bytes.size());
}

// A pause while the PUT runs cancels it; the item waits and " 开始 " sends it again.
void MusicCloudStoreTest::pauseDuringPutWaits()
{
    QVERIFY(wait(m_store->cloud_netGetRootDir()));
    // The PUT gets no answer while this is set, which keeps the item in the uploading state long
    // enough to pause it.
    m_cloud->putSilent = true;
    QVERIFY(m_store->doUpload({cloudLocalSong(file("p.mp3", QByteArray(4096, 'p')), "停")}, quietSteps()));
    OutDriveUploadController_c *c = m_store->uploadController();
    QTRY_VERIFY_WITH_TIMEOUT(m_service->count(FakeMusicCloud::putPath) == 1 || c->currentItemState() == S::UPloadingFile, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(c->currentItemState(), S::UPloadingFile, 20000);
    // Set up before the pause, so that the end of the run cannot be missed.
    QSignalSpy ended(c, &OutDriveUploadController_c::runEnded);
    c->pause();
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
    // A cancelled PUT is not a failure: the item goes back to Wait and the index stays at 0, so a
    // new start takes the same item again.
    QCOMPARE(c->uploadList().first().state, S::Wait);
    QCOMPARE(c->uploadState(), OutDriveUploadState_e::Pause);
    QCOMPARE(c->nowIndex(), 0);
    // Must be cleared before the start, or the second PUT would hang like the first.
    m_cloud->putSilent = false;
    c->start();
    waitQueueGone();
    QCOMPARE(m_cloud->stored.size(), 1);
}

void MusicCloudStoreTest::resumedUploadKeepsTheDirectory_data()
{
    QTest::addColumn<bool>("readable"); // the directory as read again after the pause
    QTest::newRow("read again: the new file joins the old ones") << true;
    QTest::newRow("read again unreadable: nothing is saved") << false;
}

// A pause ends a pass, which reads the directory again (its files not yet parsed);
// the file uploaded after the resume joins the files the service lists, and a
// directory whose files cannot be read is never saved in place of them.
void MusicCloudStoreTest::resumedUploadKeepsTheDirectory()
{
    QFETCH(bool, readable);
    const QByteArray known = "known bytes", fresh(4096, 'p');
    const QString knownId = FakeMusicCloud::idOf(known), freshId = FakeMusicCloud::idOf(fresh);
    // One old file is in the directory, and the test follows what becomes of it when the list is
    // read again in the middle of the queue.
    m_cloud->dir["files"] = filesText({fileJson(knownId, known.size(), QStringLiteral("旧歌"))});
    m_cloud->dir["size"] = known.size();
    QVERIFY(wait(m_store->cloud_netGetRootDir()));
    m_cloud->putSilent = true;
    QVERIFY(m_store->doUpload({cloudLocalSong(file("p.mp3", fresh), "新歌")}, quietSteps()));
    OutDriveUploadController_c *c = m_store->uploadController();
    QTRY_COMPARE_WITH_TIMEOUT(c->currentItemState(), S::UPloadingFile, 20000);
    // Broken before the pause, because the pass that the pause ends reads the directory again.
    if (!readable)
        m_cloud->dir["files"] = "[{";
    QSignalSpy reloaded(m_store.get(), &MusicCloudStore::reloaded);
    c->pause();
    QTRY_VERIFY_WITH_TIMEOUT(!reloaded.isEmpty(), 20000);
    // The directory has been replaced by the new read and its text has not been parsed. The
    // resumed upload therefore has to parse it before it adds a file; treating it as empty would
    // lose the old one.
    QVERIFY(!m_store->cloudDir->fileList);
    // Taken before the resume, so that any save the resumed upload makes would show as a
    // difference.
    const int saves = m_service->count(FakeMusicCloud::setDirPath);
    m_cloud->putSilent = false;
    c->start();
    waitQueueGone();
    // The bytes reach the service in both cases; the rows differ in whether the directory is
    // saved.
    QCOMPARE(m_cloud->stored.value(freshId), fresh);
    if (!readable) {
        QCOMPARE(m_service->count(FakeMusicCloud::setDirPath), saves);
        QCOMPARE(m_cloud->dir["files"].get<QString>(), QStringLiteral("[{"));
        // A direct save of this directory is refused too, and without a request, as the unchanged
        // count shows.
        QVERIFY(!wait(m_store->cloud_netSetDir(*m_store->cloudDir)));
        QCOMPARE(m_service->count(FakeMusicCloud::setDirPath), saves);
        return;
    }
    MusicCloudEntity_c saved = MusicCloudEntity_c::fromJson(m_cloud->dir);
    const auto *files = saved.parseContentFiles();
    QVERIFY(files);
    QStringList ids;
    for (const MusicCloudFileEntity_c &f : std::as_const(**files))
        ids << f.fileNameId;
    // The new file stands in front and the old one is kept. The size is the sum of both: 11 + 4096
    // = 4107.
    QCOMPARE(ids, (QStringList{freshId, knownId}));
    QCOMPARE(saved.size, known.size() + fresh.size());
}

// A read that was sent before the directory changed here answers with an older
// directory: it does not replace the newer one.
void MusicCloudStoreTest::readOlderThanAnEditIsDropped()
{
    // Two files of 1 and 2 bytes, total 3. After the removal of the first the store must have 2,
    // while the delayed answer still says 3.
    m_cloud->dir["files"] = filesText({fileJson("a", 1), fileJson("b", 2)});
    m_cloud->dir["size"] = 3;
    m_cloud->stored.insert("a", "1");
    QVERIFY(wait(m_store->cloud_netGetRootDir()));
    m_service->hold(FakeMusicCloud::rootDirPath);
    auto reading = m_store->cloud_netGetRootDir();
    std::optional<MusicCloudEntity_c> read;
    bool done = false;
    // Connects instead of waiting, because the answer is held back until after the removal. The
    // locals are written by reference and are waited for below.
    QCoro::connect(std::move(reading), this, [&](std::optional<MusicCloudEntity_c> d) {
        read = std::move(d);
        done = true;
    });
    // The removal may start only when the read has reached the service; otherwise the read could
    // be sent after the change and would no longer be the older one.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(FakeMusicCloud::rootDirPath), 1, 20000);
    QVERIFY(wait(m_store->removeFiles({"a"})));
    m_service->release(FakeMusicCloud::rootDirPath);
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    // The caller still gets the directory that was read, but the store keeps its own newer one.
    QVERIFY(read);
    QCOMPARE(m_store->cloudDir->size, 2);
    const auto *files = m_store->cloudDir->parseContentFiles();
    QVERIFY(files);
    QCOMPARE((*files)->size(), 1);
    QCOMPARE((*files)->first().fileNameId, QStringLiteral("b"));
}

// A lyric created for the first song is found by its digest for the second.
void MusicCloudStoreTest::sameLyricIsReused()
{
    QVERIFY(wait(m_store->cloud_netGetRootDir()));
    UploadSteps steps = quietSteps();
    LyricSrcEntity_c lyric;
    // The same lyric is returned for both songs, so its digest is the same although the audio
    // files differ.
    lyric.lrc = {LyricSrcItemEntity_c{1.0, QStringLiteral("一句")}};
    int created = 0;
    steps.findLyric = [lyric](SongAudioSrc_c) -> QCoro::Task<std::optional<LyricSrcEntity_c>> { co_return lyric; };
    // Gives 41 for the first lyric and would give 42 for a second, so a lyric created twice would
    // show in the ids as well as in the counter.
    steps.addLyric = [&created](LyricEntity_c) -> QCoro::Task<std::optional<qint64>> { co_return 40 + ++created; };
    QVERIFY(m_store->doUpload({cloudLocalSong(file("1.mp3", "one"), "一"), cloudLocalSong(file("2.mp3", "two"), "二")},
                              steps));
    waitQueueGone();
    QCOMPARE(created, 1);
    const auto asks = m_service->requestsTo(FakeMusicCloud::uploadUrlPath);
    // Both files are new and both are uploaded; what they share is the lyric id 41 in their
    // requests.
    QCOMPARE(asks.size(), 2);
    for (const FakeRequest &r : asks)
        QCOMPARE(r.query.queryItemValue("lrcid"), QStringLiteral("41"));
}

WVN_TEST_MAIN(MusicCloudStoreTest)
#include "music_cloud_store_test.moc"
