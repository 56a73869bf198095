// test-label: webdav
#include "quillon/util/logger.h"
#include "support/test_support.h"
#include "support/wait.h"

#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "entity/record_json.h"
#include "fakes/fake_service.h"
#include "fakes/fake_webdav.h"
#include "manager/net_manager.h"
#include "plugin/webdav/webdav_store.h"
#include "plugin/webdav/webdav_upload.h"
#include "support/clock_drive.h"
#include "quillon/manager/popup.h"
#include "quillon/util/setting_keys/drives.h"
#include "quillon/util/url.h"
#include "support/memory_settings_rows.h"

#include <QSignalSpy>


namespace {

Json record(qint64 id, const QString &name)
{
    WebdavEntity_c r;
    r.id = id;
    r.name = name;
    r.access = 0;
    return r.toJson();
}

} // namespace

class WebdavStoreTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void loadPlanOfflineAndOnline();
    void offlineStartAsksNothing();
    void recordFieldsDecrypted();
    void recordFallsBackToRowWithoutReply();
    void addSendsCredentialsInTheBody();
    void trustedSongsKeepOwnRelativeSources();
    void ownConnectionsNeedNoKey();
    void songInfoFileIsBounded();
    void uploadSlotFreedWhenARunCannotStart();

private:
    void pointAt(bool down);
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<MemorySettingsRows> m_rows;
    std::unique_ptr<WebdavStore> m_store;
    FakeRsaKey m_key;
    bool m_signedIn = true;
    bool m_offline = false;
};

void WebdavStoreTest::initTestCase()
{
    QString error;
    QVERIFY2(wait(WvnDataBase::initDataBase(&error)), qPrintable(error));
    m_http = std::make_unique<FakeService>();
}

void WebdavStoreTest::cleanupTestCase()
{
    m_store.reset();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    WvnDataBase::closeForTests();
}

void WebdavStoreTest::pointAt(bool down)
{
    MyUrl_e::myUrl_prefix = down ? QStringLiteral("http://127.0.0.1:1/") : m_http->prefix();
    WvnNetManager_c::resetForTests();
}

void WebdavStoreTest::init()
{
    MyPopup::get().resetForTests();
    m_http->clearRequests();
    m_rows.reset(); // its going uninstalls the port
    m_rows = std::make_unique<MemorySettingsRows>();
    m_store = std::make_unique<WebdavStore>();
    m_signedIn = true;
    m_offline = false;
    m_store->isSignedIn = [this] { return m_signedIn; };
    m_store->offlineStart = [this] { return m_offline; };
    m_store->setFieldKeyPem(m_key.privatePem());
    pointAt(false);
}

void WebdavStoreTest::loadPlanOfflineAndOnline()
{
    const QString path = QStringLiteral("/api/webdav/get/create/webdav");
    const Json served = Json::array({record(1, "服务"), record(2, "二")});
    m_http->on(path, FakeReply::envelope(2000, served));
    m_rows->rows.insert(WvnSettingKey::WebdavConnections, JsonHelper::dump(Json::array({record(9, "缓存")})));

    m_signedIn = false;
    QVERIFY(!wait(m_store->load_createListInfo()));
    QCOMPARE(m_http->count(path), 0);
    m_signedIn = true;

    QVERIFY(wait(m_store->load_createListInfo(MyLoadPlain_e::OnlyCache)));
    QCOMPARE(m_store->list_my().size(), 1);
    QCOMPARE(m_store->list_my().first().name, QStringLiteral("缓存"));
    QCOMPARE(m_http->count(path), 0);

    // online: the service's list, kept in the row
    QVERIFY(wait(m_store->load_createListInfo()));
    QCOMPARE(m_store->list_my().size(), 2);
    QCOMPARE(WebdavEntity_c::fromJson(RecordJson::parseArray(m_rows->rows.value(WvnSettingKey::WebdavConnections))[0]).name,
             QStringLiteral("服务"));

    // the service out of reach: the row
    m_rows->rows.insert(WvnSettingKey::WebdavConnections, JsonHelper::dump(Json::array({record(9, "缓存")})));
    pointAt(true);
    QVERIFY(wait(m_store->load_createListInfo()));
    QCOMPARE(m_store->list_my().first().name, QStringLiteral("缓存"));

    // the service answers with an error: nothing changes, the row is not read
    pointAt(false);
    m_http->once(path, FakeReply::envelope(5000));
    QVERIFY(!wait(m_store->load_createListInfo()));
    QCOMPARE(m_store->list_my().first().name, QStringLiteral("缓存"));
    QCOMPARE(MyPopup::get().slotText(), QStringLiteral("加载创建的连接失败"));
    // an undecodable row fails the cache step and keeps the list
    m_rows->rows.insert(WvnSettingKey::WebdavConnections, QStringLiteral("[{\"id\":\"x\"}"));
    QVERIFY(!wait(m_store->load_createListInfo(MyLoadPlain_e::OnlyCache)));
    // a signed-out user's list goes
    wait(m_store->signOut_todo());
    QCOMPARE(m_store->count(), 0);
}

void WebdavStoreTest::offlineStartAsksNothing()
{
    const QString path = QStringLiteral("/api/webdav/get/create/webdav");
    m_http->on(path, FakeReply::envelope(2000, Json::array({record(1, "服务")})));
    m_rows->rows.insert(WvnSettingKey::WebdavConnections, JsonHelper::dump(Json::array({record(9, "缓存")})));
    m_offline = true;
    wait(m_store->signIn_todo(true));
    QCOMPARE(m_store->list_my().first().name, QStringLiteral("缓存"));
    QTest::qWait(50);
    QCOMPARE(m_http->count(path), 0);
    // an interactive sign-in always asks the service
    wait(m_store->signIn_todo(false));
    QTRY_COMPARE_WITH_TIMEOUT(m_store->list_my().first().name, QStringLiteral("服务"), 20000);
}

void WebdavStoreTest::recordFieldsDecrypted()
{
    Json data = record(0, "连接");
    data["link"] = m_key.encrypt(QStringLiteral("https://dav.test/音乐/"));
    data["username"] = m_key.encrypt(QStringLiteral("用户")) + QStringLiteral("f"); // an odd last digit is left out
    data["passwd"] = QStringLiteral("zz"); // not hexadecimal: stays as received
    data["lasted_time"] = 77;
    m_http->on("/api/webdav/get/webdav", FakeReply::envelope(2000, data));
    LogCapture log;
    const std::optional<WebdavEntity_c> got = wait(m_store->load_webdavItem(42));
    QVERIFY(got);
    QCOMPARE(got->link, QStringLiteral("https://dav.test/音乐/"));
    QCOMPARE(got->username, QStringLiteral("用户"));
    QCOMPARE(got->passwd, QStringLiteral("zz"));
    QCOMPARE(log.count(MyLogLevel::SEVERE, "RSA解密错误"), 1);
    QCOMPARE(m_http->requestsTo("/api/webdav/get/webdav").first().query.queryItemValue("id"), QStringLiteral("42"));
    // kept in the collection under the asked id, credentials in clear for the program
    const auto rows = wait(WvnDataBase::webdav().gets({42}));
    QVERIFY(rows && rows->first());
    QCOMPARE(rows->first()->data()->username, QStringLiteral("用户"));
    QCOMPARE(rows->first()->info.syncTime, std::optional<qint64>(77));

    // an empty object is a record of defaults; a service error is no record
    m_http->once("/api/webdav/get/webdav", FakeReply::envelope(2000, Json::object()));
    QCOMPARE(wait(m_store->load_webdavItem(43))->name, QString());
    m_http->once("/api/webdav/get/webdav", FakeReply::envelope(4012));
    QVERIFY(!wait(m_store->load_webdavItem(42)));
    // a key that is missing decrypts nothing
    m_store->setFieldKeyPem(QStringLiteral("-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----"));
    QCOMPARE(wait(m_store->load_webdavItem(44))->link, data["link"].get<QString>());
}

void WebdavStoreTest::recordFallsBackToRowWithoutReply()
{
    Json data = record(0, "存下的");
    m_http->once("/api/webdav/get/webdav", FakeReply::envelope(2000, data));
    QVERIFY(wait(m_store->load_webdavItem(50)));
    pointAt(true);
    const std::optional<WebdavEntity_c> cached = wait(m_store->load_webdavItem(50));
    QVERIFY(cached);
    QCOMPARE(cached->name, QStringLiteral("存下的"));
    // the cache keeps what get_webdavItem found; clearCache forgets it but not the own list
    m_store->set_list_my({WebdavEntity_c()});
    QVERIFY(wait(m_store->get_webdavItem(50)));
    m_store->clearCache();
    QCOMPARE(m_store->count(), 1);
}

void WebdavStoreTest::addSendsCredentialsInTheBody()
{
    m_http->on("/api/webdav/add/create/webdav", FakeReply::envelope(2000));
    WebdavEntity_c r;
    r.name = "n";
    r.link = "https://dav.test/";
    r.username = "user";
    r.passwd = "secret pass";
    r.access = 200;
    QVERIFY(wait(m_store->post_addCreate(r)));
    const FakeRequest sent = m_http->requestsTo("/api/webdav/add/create/webdav").first();
    QVERIFY(!sent.target.contains("secret"));
    QVERIFY(sent.query.isEmpty());
    QCOMPARE(sent.json()["passwd"].get<QString>(), QStringLiteral("secret pass"));
    QCOMPARE(sent.json()["link"].get<QString>(), QStringLiteral("https://dav.test/"));
    m_http->once("/api/webdav/add/create/webdav", FakeReply::envelope(4011));
    QVERIFY(!wait(m_store->post_addCreate(r)));
    QCOMPARE(MyPopup::get().slotText(), QStringLiteral("输入信息格式错误"));
}

void WebdavStoreTest::trustedSongsKeepOwnRelativeSources()
{
    const auto song = [](const QString &text, MySrcType_e kind = MySrcType_e::Webdav) {
        SongEntity_c s(1, "s", "");
        s.audio = {SongAudioSrc_c(text, SongAudioSrcInfo_c(kind))};
        s.icon = MySrcPlain_c(WebdavStore::locatorText(9, "https://evil.test/c.png"), MySrcInfo_c(MySrcType_e::Webdav));
        return s;
    };
    const QList<SongEntity_c> stored = {
        song(WebdavStore::locatorText(7, "/a.mp3")),                    // kept
        song(WebdavStore::locatorText(7, "https://evil.test/a.mp3")),   // an address elsewhere
        song(WebdavStore::locatorText(8, "/a.mp3")),                    // another connection
        song("https://evil.test/a.mp3", MySrcType_e::UrlLink),          // not WebDAV
    };
    const QList<SongEntity_c> kept = WebdavStore::trustedSongs(stored, 7);
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept.first().icon.src.isEmpty()); // a cover elsewhere is dropped too
}

// The user's own connections come from the service in the clear: they work without the
// deployment key. Another user's public one is encrypted: without the key it is not
// tried, and the user is told so once.
void WebdavStoreTest::ownConnectionsNeedNoKey()
{
    m_store->setFieldKeyPem(QString());
    WebdavEntity_c own;
    own.id = 61;
    own.name = QStringLiteral("自己的");
    own.link = QStringLiteral("http://127.0.0.1:1/dav/");
    own.username = QStringLiteral("u");
    own.passwd = QStringLiteral("p w");
    m_store->set_list_my({own});
    const WebdavStore::ClientAnswer mine = wait(m_store->clientOf(61, false));
    QVERIFY(mine.client);
    QCOMPARE(mine.client->base(), own.link);
    QCOMPARE(mine.client->password(), own.passwd);
    QCOMPARE(m_http->count("/api/webdav/get/webdav"), 0);

    Json data = record(0, "别人的");
    data["link"] = m_key.encrypt(QStringLiteral("http://127.0.0.1:1/x/"));
    data["passwd"] = m_key.encrypt(QStringLiteral("secret"));
    m_http->on("/api/webdav/get/webdav", FakeReply::envelope(2000, data));
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    LogCapture log;
    for (const qint64 id : {62, 63}) {
        const WebdavStore::ClientAnswer other = wait(m_store->clientOf(id, false));
        QVERIFY(!other.client);
        QCOMPARE(other.why, QStringLiteral("缺少解密webdav连接所需的密钥，只能使用自己创建的连接"));
    }
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(log.count(MyLogLevel::SEVERE, "RSA解密错误"), 1);
}

void WebdavStoreTest::songInfoFileIsBounded()
{
    FakeService dav;
    dav.on("/", FakeDavReplies::folder("/"));
    dav.on("/big/.wavenest/info.json", FakeReply::bytes("[" + QByteArray(int(WebdavStore::maxInfoBytes), ' ') + "]"));
    dav.on("/ok/.wavenest/info.json", FakeReply::bytes(SongEntity_c::listToJsonUtf8({SongEntity_c(-1, "s", "")})));
    WebdavEntity_c r;
    r.id = 64;
    r.link = dav.url("/");
    // too large to be a song-info file: unreadable, so a later write keeps what it holds
    QCOMPARE(wait(m_store->tryReadSongsInfo(r, QStringLiteral("/big/"))).state, DriveSongsInfo_c::State::Unreadable);
    QCOMPARE(wait(m_store->tryReadSongsInfo(r, QStringLiteral("/none/"))).state, DriveSongsInfo_c::State::Absent);
    QCOMPARE(wait(m_store->tryReadSongsInfo(r, QStringLiteral("/ok/"))).songs.size(), 1);
}

// A run that cannot load the user's lyrics pauses, and frees the store's upload slot.
void WebdavStoreTest::uploadSlotFreedWhenARunCannotStart()
{
    ManualClock clock;
    WebdavEntity_c r;
    r.id = 65;
    r.link = QStringLiteral("http://127.0.0.1:1/dav/");
    SongEntity_c s(1000000, "s", "");
    s.audio = {SongAudioSrc_c(QStringLiteral("/tmp/none.mp3"), SongAudioSrcInfo_c(MySrcType_e::Local))};
    UploadSteps steps;
    steps.createdLyrics = []() -> QCoro::Task<std::optional<QList<LyricEntity_c>>> { co_return std::nullopt; };
    int ends = 0;
    QVERIFY(WebdavUploadRun::begin(r, QStringLiteral("/up/"), {s}, [&ends] { ++ends; }, steps));
    QVERIFY(m_store->runningUpload());
    QVERIFY(stepClockUntil(clock, [&ends] { return ends == 1; }));
    QCOMPARE(MyPopup::get().slotText(), QStringLiteral("加载创建的歌词列表失败"));
    QVERIFY(!m_store->runningUpload());
}

WVN_TEST_MAIN(WebdavStoreTest)
#include "webdav_store_test.moc"
