// test-label: catalogue
#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "fakes/fake_lyric.h"
#include "manager/net_manager.h"
#include "quillon/util/setting_keys/lyric.h"
#include "quillon/util/url.h"
#include "store/lyric/lyric_cloud.h"
#include "store/lyric/lyric_store.h"
#include "store/playlists/playlist_ports.h"
#include "store/sources/src_store.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"
#include "support/user_fixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTest>

namespace {

// A user whose sign-in the tests can switch. The uid stays 7 even when signed out, so refusals
// must come from isSignedIn. It matches the owner of 3001 and 3002 and the "uid-7" session set in
// serviceDown.
struct LyricFakeUser : IPlaylistUserPort {
    bool signedIn = true;
    bool isSignedIn() const override { return signedIn; }
    qint64 uid() const override { return 7; }
};

// The user store as the lyric service sees it.
struct UserStoreUser : IPlaylistUserPort {
    // Borrowed, and read without a null check: set it before the port is used and keep the store
    // alive as long.
    const UserStore *store = nullptr;
    bool isSignedIn() const override { return store->isLogin(); }
    qint64 uid() const override { return store->uid(); }
};

// Makes a lyric of one line at second 1, in the form that both the fake service stores and
// LyricSrcEntity_c::fromJson reads. That lets a test compare what the service received with ==
// against the same call.
Json text(const QString &line)
{
    return Json{{"lrc", Json::array({Json{{"time", 1.0}, {"content", line.toStdString()}}})}};
}

// None and an empty list both give an empty result, so a test that must tell them apart checks the
// optional itself.
QList<qint64> idsOf(const std::optional<QList<LyricEntity_c>> &records)
{
    QList<qint64> out;
    if (records)
        for (const LyricEntity_c &r : *records)
            out << r.lrcid;
    return out;
}

// Reads the stored text straight from the database, past the cloud service. A failed query, an
// empty answer and an empty slot for the id all come back as none.
std::optional<LyricSrcEntityDB> textRow(qint64 lrcid)
{
    const auto rows = wait(WvnDataBase::lyricSrc().gets({lrcid}));
    if (!rows || rows->isEmpty() || !rows->first())
        return std::nullopt;
    return *rows->first();
}

// Lists files with their path relative to the folder, such as "lyric/晴天.lrc", sorted so that tests
// can compare whole lists. Empty folders leave no trace.
QStringList filesBelow(const QString &folder)
{
    QStringList out;
    QDir dir(folder);
    // Hidden files are included so that leftovers show up as well. Without NoDotAndDotDot the
    // recursion would enter "." again and never end.
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        if (e.isDir())
            for (const QString &f : filesBelow(e.filePath()))
                out << e.fileName() + u'/' + f;
        else
            out << e.fileName();
    }
    out.sort();
    return out;
}

} // namespace

// The lyric store's cloud calls against the fake lyric service and a real database.
// Alice (uid 7) created 3002 and 3001 (in that order); Bob (uid 8) owns 3005.
class LyricCloudTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void textFallsBackOnlyWithoutReply();
    void slowLyricStaysWithItsSong();
    void searchAndRecommendPutIdsInOrder();
    void recordsByIdOffline();
    void createdLyricsNetOrCache();
    void createAndWrites();
    void saveLyricToFileKeepsNamesInTheFolder_data();
    void saveLyricToFileKeepsNamesInTheFolder();
    void saveLyricToFileFailureIsTold();
    void userStoreSignInAndOut();

private:
    // The order of these members matters: the service is built on the HTTP fake and the store
    // points to the cloud, so each one is declared after what it uses and destroyed before it.
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<FakeLyricService> m_service;
    std::unique_ptr<LyricCloudService> m_cloud;
    std::unique_ptr<LyricStore> m_store;
    LyricFakeUser m_user;
    bool m_upload = true;
    // Switches between the fake service and a loopback port where no service is expected, so
    // requests fail without any reply. The net manager is reset after the address changes, and the
    // session is set on it again after that, so both states send requests as the same user.
    void serviceDown(bool down)
    {
        MyUrl_e::myUrl_prefix = down ? QStringLiteral("http://127.0.0.1:1/") : m_http->prefix();
        WvnNetManager_c::resetForTests();
        WvnNetManager_c::to().setJwtUser(QStringLiteral("uid-7"));
    }
};

// Runs once; the database stays open for all tests, which is why cleanup empties tables instead of
// closing it.
void LyricCloudTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

void LyricCloudTest::init()
{
    m_http = std::make_unique<FakeService>();
    m_service = std::make_unique<FakeLyricService>(*m_http);
    FakeLyricService &s = *m_service;
    s.addLyric(3001, 7, QStringLiteral("晴天"), text(QStringLiteral("故事的小黄花")));
    s.addLyric(3002, 7, QStringLiteral("七里香"), text(QStringLiteral("窗外的麻雀")));
    s.addLyric(3005, 8, QStringLiteral("Bob 的歌词"), text(QStringLiteral("bob")));
    // These three have no text. 3 and 7 are ids the recommendation test answers with, and 12345 is
    // an id that also serves as a search text.
    s.addLyric(3, 8, QStringLiteral("三"));
    s.addLyric(7, 8, QStringLiteral("七"));
    s.addLyric(12345, 8, QStringLiteral("一二三四五"));
    s.created[7] = {3002, 3001};
    serviceDown(false);
    // Assigned in place because the cloud service holds the address of m_user. A test that signed
    // out must not pass that on to the next one.
    m_user = LyricFakeUser();
    m_cloud = std::make_unique<LyricCloudService>(&m_user, [this] { return m_upload; });
    m_store = std::make_unique<LyricStore>();
    m_store->cloud = m_cloud.get();
}

void LyricCloudTest::cleanup()
{
    // The store goes before the cloud it points to, and the fakes go last, after everything that
    // sends them requests.
    m_store.reset();
    m_cloud.reset();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    // Pending writes have to land before the tables are emptied, or a late one would leave a row
    // for the next test.
    settleDatabase();
    QVERIFY(wait(WvnDataBase::singletion().clear()));
    QVERIFY(wait(WvnDataBase::lyric().clear()));
    QVERIFY(wait(WvnDataBase::lyricSrc().clear()));
    m_service.reset();
    m_http.reset();
}

// Tells two kinds of failure apart: a reply with an error code is final, while no reply at all
// lets the stored copy serve. The second argument decides whether an error is shown, which is why
// the toast count stays at 1 after the first error.
void LyricCloudTest::textFallsBackOnlyWithoutReply()
{
    ScriptedPopup popup;
    const auto lyric = wait(m_cloud->loadCloudLyric(3001, true));
    QVERIFY(lyric);
    QCOMPARE(lyric->lrc.size(), 1);
    QCOMPARE(lyric->lrc[0].content, QStringLiteral("故事的小黄花"));
    QVERIFY(!wait(m_cloud->loadCloudLyric(-1, true)));
    // Still one request: the id -1 was turned down without asking the service.
    QCOMPARE(m_http->count("/api/lyric/get/src"), 1);
    settleDatabase();
    QCOMPARE(textRow(3001)->info.useNum, 0);

    // an error code never falls back, even with a stored copy
    m_service->lyric(3001)->state = 300;
    QVERIFY(!wait(m_cloud->loadCloudLyric(3001, true)));
    QCOMPARE(popup.toasts(), QStringList{QStringLiteral("该歌词已被删除")});
    m_service->lyric(3001)->state = 400;
    QVERIFY(!wait(m_cloud->loadCloudLyric(3001, false)));
    QCOMPARE(popup.toasts().size(), 1);

    // out of reach: the stored copy plays, one more use counted; none without one, silently
    serviceDown(true);
    const auto offline = wait(m_cloud->loadCloudLyric(3001, false));
    QVERIFY(offline);
    QCOMPARE(offline->lrc[0].content, QStringLiteral("故事的小黄花"));
    // The row was written with 0 uses, and only the offline read raised it to 1.
    QCOMPARE(textRow(3001)->info.useNum, 1);
    // 3002 was never fetched in this test, so there is no stored copy to fall back on.
    QVERIFY(!wait(m_cloud->loadCloudLyric(3002, false)));
    QCOMPARE(popup.toasts().size(), 1);

    // an empty text is an empty lyric
    serviceDown(false);
    m_service->addLyric(3009, 7, QStringLiteral("空"));
    const auto empty = wait(m_cloud->loadCloudLyric(3009, false));
    QVERIFY(empty && empty->lrc.isEmpty());
}

// A cloud lyric chosen for the playing song is still on its way when the next song
// starts (the queue clears the lyric): it arrives for a song that no longer plays and
// is not shown; a newer choice made meanwhile wins over the older one.
void LyricCloudTest::slowLyricStaysWithItsSong()
{
    const auto binding = [](qint64 id) {
        return SongLyricSrc_c(QString::number(id), std::make_shared<SongAppendLyricInfo_c>(MySrcType_e::MyId));
    };
    // The call starts the work right away; waiting for it only after the clear makes its answer
    // arrive for the wrong song.
    auto choosing = m_store->set_slrc(binding(3001), LyricSourceType_e::MyId);
    m_store->clear_slrc(); // the next song
    QVERIFY(!wait(std::move(choosing)));
    QVERIFY(!m_store->slrc());

    // 3002 asks the service; 3001, fetched above, is at hand and lands at once
    auto older = m_store->set_slrc(binding(3002), LyricSourceType_e::MyId);
    auto newer = m_store->set_slrc(binding(3001), LyricSourceType_e::MyId);
    // The newer choice is awaited first, so the older one finishes last. It must report false and
    // leave 3001 in place.
    QVERIFY(wait(std::move(newer)));
    QVERIFY(!wait(std::move(older)));
    QVERIFY(m_store->slrc());
    QCOMPARE(m_store->slrc()->lrcid, qint64(3001));
    QCOMPARE(m_store->slrc()->src.lrc[0].content, QStringLiteral("故事的小黄花"));
}

void LyricCloudTest::searchAndRecommendPutIdsInOrder()
{
    ScriptedPopup popup;
    m_service->searchAnswers[QStringLiteral("12345")] = Json::array({3001, "3002"});
    // The search text is a number, so the record with that id is put in front of the service's
    // answers. Those may be numbers or numeric texts: 3001 and "3002" both count.
    QCOMPARE(idsOf(wait(m_store->searchLyrics(QStringLiteral("12345")))), (QList<qint64>{12345, 3001, 3002}));
    QCOMPARE(m_http->requestsTo("/api/search/lyric").last().query.queryItemValue("str"), QStringLiteral("12345"));
    const auto found = wait(m_cloud->load_search(QStringLiteral("12345")));
    QVERIFY(found);
    for (const LyricEntity_c &r : *found)
        QVERIFY(r.infoAvailable && !r.srcAvailable && !r.islove && !r.isused);
    // nothing found is an empty list; a refused search is none with its text shown
    QCOMPARE(wait(m_cloud->load_search(QStringLiteral("无"))), std::optional<QList<LyricEntity_c>>(QList<LyricEntity_c>()));
    // An empty search text is the refused case: the result is none, not an empty list.
    QVERIFY(!wait(m_cloud->load_search(QString())));
    QCOMPARE(popup.toasts(), QStringList{QStringLiteral("未输入搜索内容")});

    // the number 3, the text 7 and the text x: records 3 and 7, in that order; the
    // song's digests go along only when known
    m_service->recommendAnswer = Json::array({3, "7", "x"});
    const SongAudioSrc_c song(QStringLiteral("/m/a.flac"), SongAudioSrcInfo_c(MySrcType_e::Local));
    QCOMPARE(idsOf(wait(m_cloud->load_recommend_lyric(QStringLiteral("晴天 周二"), song, QStringLiteral("m5"), std::nullopt))),
             (QList<qint64>{3, 7}));
    const QUrlQuery form = m_http->requestsTo("/api/lyric/get/recommend").last().form();
    QCOMPARE(form.queryItemValue("hash1"), QStringLiteral("m5"));
    QVERIFY(!form.hasQueryItem("hash2"));
    // The form holds the source percent-encoded; the default decoding leaves some of those
    // characters as they are, so the comparison needs the full one.
    QCOMPARE(form.queryItemValue("audioSrc", QUrl::FullyDecoded), song.toString());
    // Here an error code gives an empty list rather than none, and no toast: the count below is
    // still the one from the empty search.
    m_http->once("/api/lyric/get/recommend", FakeReply::envelope(4011));
    QVERIFY(wait(m_cloud->load_recommend_lyric(QStringLiteral("x"), song, std::nullopt, std::nullopt)).isEmpty());
    QCOMPARE(popup.toasts().size(), 1); // never shown
}

void LyricCloudTest::recordsByIdOffline()
{
    ScriptedPopup popup;
    // The unknown id 9999 is left out and the others keep the order asked for, not the order of
    // their ids.
    QCOMPARE(idsOf(wait(m_cloud->load_lyric_bylrcids({3002, 9999, 3001}, true))), (QList<qint64>{3002, 3001}));
    QVERIFY(wait(m_cloud->load_lyric_bylrcids({}, true))->isEmpty());
    // The empty id list was answered without a request, so only the first call is counted.
    QCOMPARE(m_http->count("/api/lyric/get/info/bylrcids"), 1);
    settleDatabase();

    serviceDown(true);
    const auto stored = wait(m_cloud->load_lyric_bylrcids({3001, 3002, 3005}, false));
    // 3005 was not loaded while the service was up, so no row exists for it and it is missing here
    // without failing the rest.
    QCOMPARE(idsOf(stored), (QList<qint64>{3001, 3002}));
    QCOMPARE(stored->first().name, QStringLiteral("晴天"));
    QVERIFY(stored->first().infoAvailable);
    settleDatabase();
    QCOMPARE(wait(WvnDataBase::lyric().gets({3001})).value()[0]->info.useNum, 1);

    // an answer with an error code gives none and keeps to it
    serviceDown(false);
    // A row for 3001 is stored by now, yet it isn't used, because the service did reply.
    m_http->once("/api/lyric/get/info/bylrcids", FakeReply::envelope(4011));
    QVERIFY(!wait(m_cloud->load_lyric_bylrcids({3001}, true)));
    QCOMPARE(popup.toasts(), QStringList{QStringLiteral("歌词信息加载失败")});
}

void LyricCloudTest::createdLyricsNetOrCache()
{
    ScriptedPopup popup;
    QSignalSpy changed(m_store.get(), &LyricStore::lrcsMyChanged);
    m_user.signedIn = false;
    QVERIFY(!wait(m_store->load_created()));
    QVERIFY(!m_store->lrcs_my());
    // Signed out, the load gives up before sending anything.
    QCOMPARE(m_http->requests().size(), 0);

    m_user.signedIn = true;
    QCOMPARE(idsOf(wait(m_store->getCreatedLyrics())), (QList<qint64>{3002, 3001}));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(idsOf(wait(m_store->getCreatedLyrics())), (QList<qint64>{3002, 3001})); // kept: asks nothing more
    QCOMPARE(m_http->count("/api/lyric/get/create"), 1);
    settleDatabase();
    QCOMPARE(UserFixture::row(WvnSettingKey::LyricCreatedIds), QStringLiteral("[3002,3001]"));

    // 5000 shows its text and keeps the list; out of reach the rows serve
    m_http->once("/api/lyric/get/create", FakeReply::envelope(5000));
    QVERIFY(!wait(m_store->load_created()));
    QCOMPARE(popup.toasts(), QStringList{QStringLiteral("加载用户创建的歌词失败")});
    QCOMPARE(idsOf(m_store->lrcs_my()), (QList<qint64>{3002, 3001}));
    // Dropping the list in memory first shows that the ids checked below come from the stored
    // rows, not from what was kept.
    m_store->set_lrcs_my(std::nullopt);
    settleDatabase();
    serviceDown(true);
    QVERIFY(wait(m_store->load_created()));
    QCOMPARE(idsOf(m_store->lrcs_my()), (QList<qint64>{3002, 3001}));

    // a bad stored text fails, logged
    LogCapture logs;
    // The service is still out of reach, so the load has to read this row. Unreadable text makes
    // the whole load fail instead of giving an empty list.
    UserFixture::putRow(WvnSettingKey::LyricCreatedInfos, QStringLiteral("{not json"));
    QVERIFY(!wait(m_store->load_created()));
    QVERIFY(logs.containsText(QStringLiteral("json解析错误")));
}

void LyricCloudTest::createAndWrites()
{
    ScriptedPopup popup;
    LyricEntity_c record;
    record.name = QStringLiteral("新歌词");
    record.artist = QStringLiteral("歌手");
    record.copyright = 20;
    record.access = 200;
    record.src = LyricSrcEntity_c::fromJson(text(QStringLiteral("第一行")));

    // signed out: none, the sign-in text only when errors are shown
    m_user.signedIn = false;
    QVERIFY(!wait(m_cloud->post_add_create_lyric(record, false)));
    QVERIFY(popup.toasts().isEmpty());
    QVERIFY(!wait(m_cloud->post_add_create_lyric(record, true)));
    QCOMPARE(popup.toasts(), QStringList{QStringLiteral("请登录账号")});
    m_user.signedIn = true;

    const auto id = wait(m_cloud->post_add_create_lyric(record, true));
    QVERIFY(id);
    const FakeRequest sent = m_http->requestsTo("/api/lyric/add/create").last();
    QVERIFY(!sent.query.hasQueryItem("from_action")); // -1 is not sent
    QVERIFY(m_service->lyric(*id)->src == text(QStringLiteral("第一行")));
    record.from_action = 101;
    QVERIFY(wait(m_cloud->post_add_create_lyric(record, true)));
    QCOMPARE(m_http->requestsTo("/api/lyric/add/create").last().query.queryItemValue("from_action"), QStringLiteral("101"));
    QVERIFY(wait(m_store->load_created()));
    // The two lyrics from init plus the two created above.
    QCOMPARE(m_store->lrcs_my()->size(), 4);

    // the writes reload the list after them, without being waited for
    auto reloads = [this] { return m_http->count("/api/lyric/get/create"); };
    int before = reloads();
    // The list starts with the lyric created last; the one in *id, 3001 and 3002 are the other
    // three in the order sent below.
    LyricEntity_c mine = m_store->lrcs_my()->first();
    mine.name = QStringLiteral("改名");
    QVERIFY(wait(m_store->post_set_create_info(mine)));
    // The reload runs on after the write has returned, so its effect has to be polled for. A plain
    // QCOMPARE could look too early.
    QTRY_COMPARE(reloads(), before + 1);
    QTRY_COMPARE(m_store->lrcs_my()->first().name, QStringLiteral("改名"));
    QVERIFY(wait(m_store->post_order_create({3001, 3002, *id, mine.lrcid})));
    QTRY_COMPARE(idsOf(m_store->lrcs_my()), (QList<qint64>{3001, 3002, *id, mine.lrcid}));
    mine.src = LyricSrcEntity_c::fromJson(text(QStringLiteral("改词")));
    // Counted anew once the reordered list has arrived. The text change goes through the cloud
    // service directly and reloads nothing; only the removal through the store does, which makes
    // exactly one more request.
    before = reloads();
    QVERIFY(wait(m_cloud->post_set_create_src(mine)));
    QVERIFY(m_service->lyric(mine.lrcid)->src == text(QStringLiteral("改词")));
    QVERIFY(wait(m_store->post_remove_created_lyric(mine)));
    QTRY_COMPARE(idsOf(m_store->lrcs_my()), (QList<qint64>{3001, 3002, *id}));
    QCOMPARE(reloads(), before + 1);

    // another's lyric: refused with its text, the list reloaded all the same; a refused
    // order reloads nothing
    popup.toasts();
    LyricEntity_c bobs;
    bobs.lrcid = 3005;
    before = reloads();
    QVERIFY(!wait(m_store->post_remove_created_lyric(bobs)));
    QVERIFY(!wait(m_store->post_set_create_info(bobs)));
    QTRY_COMPARE(reloads(), before + 2);
    QVERIFY(!wait(m_store->post_order_create({3005})));
    QVERIFY(!wait(m_cloud->post_set_create_src(bobs)));
    // The popup keeps all toasts of this test, so the first one, the sign-in text, is skipped. The
    // other four follow the order of the refused calls.
    QCOMPARE(popup.toasts().mid(1), (QStringList{QStringLiteral("没有权限删除该歌词"), QStringLiteral("没有权限修改该歌词信息"),
                                       QStringLiteral("歌词重排序失败"), QStringLiteral("没有权限修改该歌词内容")}));
    // The refused record carried an empty name, so a write that got through would show here.
    QCOMPARE(m_service->lyric(3005)->name, QStringLiteral("Bob 的歌词"));
    // Leaves time for an unwanted reload to arrive; without the pause the count could pass before
    // it was sent.
    QTest::qWait(50);
    QCOMPARE(reloads(), before + 2);
}

// Slashes and backslashes become "_", so a name can't lead into another folder, while dots and
// colons stay. ".lrc" is added unless the name already ends in exactly that: ".." turns into
// "...lrc", and "song.LRC" gets a second ending.
void LyricCloudTest::saveLyricToFileKeepsNamesInTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file"); // below the download base
    QTest::newRow("plain") << "晴天" << "lyric/晴天.lrc";
    QTest::newRow("already .lrc") << "song.lrc" << "lyric/song.lrc";
    QTest::newRow("letter case counts") << "song.LRC" << "lyric/song.LRC.lrc";
    QTest::newRow("parent") << "../x" << "lyric/.._x.lrc";
    QTest::newRow("folder") << "a/b" << "lyric/a_b.lrc";
    QTest::newRow("absolute") << "/etc/passwd" << "lyric/_etc_passwd.lrc";
    QTest::newRow("windows absolute") << "C:\\x" << "lyric/C:_x.lrc";
    QTest::newRow("dots only") << ".." << "lyric/...lrc";
}

void LyricCloudTest::saveLyricToFileKeepsNamesInTheFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    // saveLyricToFile is static and takes no folder, so the expected base is read from this
    // store's download configuration.
    SrcStore src;
    const QString base = src.downloadConfig->getDownloadBasePath().value();
    const LyricSrcEntity_c lyric = LyricSrcEntity_c::fromJson(text(QStringLiteral("故事的小黄花")));
    const auto written = wait(LyricStore::saveLyricToFile(lyric, name));
    QVERIFY(written);
    // Compares everything below the base, so a second file or a leftover fails the test, and so
    // does a file written elsewhere, which would be missing here.
    QCOMPARE(filesBelow(base), QStringList{file});
    QFile f(*written);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("故事的小黄花")));
    // The next data row lists the same base again and has to find it empty.
    QVERIFY(QDir(base).removeRecursively());
}

void LyricCloudTest::saveLyricToFileFailureIsTold()
{
    // no file can be made there: told, nothing written
    {
        ScriptedPopup popup;
        SrcStore src;
        const QString base = src.downloadConfig->getDownloadBasePath().value();
        QVERIFY(QDir().mkpath(base));
        // A plain file takes the name of the folder, so the folder can't be created. This fails
        // whatever permissions the test runs with.
        QFile blocker(base + QStringLiteral("/lyric"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        QVERIFY(!wait(LyricStore::saveLyricToFile(LyricSrcEntity_c(), QStringLiteral("x"))));
        QCOMPARE(popup.toasts(), QStringList{QStringLiteral("歌词下载失败，可能该歌词名称不合法或没有文件写入权限")});
        QVERIFY(QDir(base).removeRecursively());
    }
}

void LyricCloudTest::userStoreSignInAndOut()
{
    // the real user store's sign-in gives the service session; its sign-out drops the list
    UserFixture users;
    users.setUp();
    m_service.reset();
    // The lyric service moves to the HTTP fake of the user fixture, so both services share one
    // address. Sessions are then looked up in the account service, and a request counts as Alice's
    // only with the token from her sign-in.
    m_service = std::make_unique<FakeLyricService>(*users.http);
    FakeAccountService *account = users.account.get();
    m_service->sessionUid = [account](const QByteArray &jwt) { return account->sessionUid(jwt); };
    m_service->addLyric(3001, 7, QStringLiteral("晴天"));
    m_service->created[7] = {3001};
    UserStoreUser user;
    user.store = users.store.get();
    LyricCloudService cloud(&user, {});
    m_store->cloud = &cloud;
    // Through this port the user store reaches the lyric store when the user signs out, and the
    // list is dropped.
    users.store->ports.lyric = m_store.get();

    QVERIFY(!wait(m_store->load_created()));
    QVERIFY(users.signInAlice());
    QCOMPARE(idsOf(wait(m_store->getCreatedLyrics())), QList<qint64>{3001});

    // an answer arriving after the sign-out is dropped
    users.http->once("/api/lyric/get/create/info", FakeReply::envelope(2000, Json::array()).delayed(200));
    auto late = m_store->load_created();
    wait(users.store->signOut());
    QVERIFY(!m_store->lrcs_my());
    // Waiting for the late load before checking the list again shows that its answer was thrown
    // away and didn't bring the list back.
    QVERIFY(!wait(std::move(late)));
    QVERIFY(!m_store->lrcs_my());
    // The local cloud service ends with this function, but m_store lives on until cleanup and must
    // not keep pointing to it.
    m_store->cloud = m_cloud.get();
    users.tearDown();
}

WVN_TEST_MAIN(LyricCloudTest)
#include "lyric_cloud_test.moc"
