// test-label: baidupan
// The second cloud drive against its loopback fake: offset paging, load-all, search
// text rules, errno texts, the client rebuilt after a renewal, the binding URL's check
// and that the access token stays out of every log line.
#include "fakes/fake_baidu_pan.h"
#include "manager/net_manager.h"
#include "plugin/baidupan/baidu_pan_folder_list.h"
#include "plugin/baidupan/baidu_pan_plugin.h"
#include "quillon/util/url.h"
#include "support/clock_drive.h"
#include "support/popup_double.h"
#include "support/test_support.h"

#include <QTest>

namespace {

template<class T> T runBaidu(ManualClock &clock, QCoro::Task<T> task)
{
    return *driveClock(std::move(task), clock);
}

QCoro::Task<bool> baiduDone(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

} // namespace

class BaiduPanPluginTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pagingByOffset();
    void loadAllAtAThousand();
    void errnoTexts_data();
    void errnoTexts();
    void searchKeyRules_data();
    void searchKeyRules();
    void searchAndTokenNeverLogged();
    void clientRebuiltAfterRenewal();
    void bindUrlMustBeHttps_data();
    void bindUrlMustBeHttps();

private:
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<NoNetTimeouts> m_noTimeouts;
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<FakeBaiduPan> m_pan;
    QString m_token;
};

void BaiduPanPluginTest::init()
{
    MyPopup::get().resetForTests();
    m_noTimeouts = std::make_unique<NoNetTimeouts>();
    m_clock = std::make_unique<ManualClock>();
    m_http = std::make_unique<FakeService>();
    m_pan = std::make_unique<FakeBaiduPan>(*m_http);
    m_pan->pointBaseHere();
    MyUrl_e::myUrl_prefix = m_http->prefix();
    WvnNetManager_c::resetForTests();
    BaiduPanPlugin_c::resetForTests();
    m_token = m_pan->accessToken;
    BaiduPanPlugin_c::setAuthorization([this]() -> QCoro::Task<std::optional<QString>> { co_return m_token; });
}

void BaiduPanPluginTest::cleanup()
{
    BaiduPanPlugin_c::setAuthorization({});
    BaiduPanPlugin_c::resetForTests();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    FakeBaiduPan::clearBase();
    m_pan.reset();
    m_http.reset();
    Clock::install(nullptr);
    m_clock.reset();
    m_noTimeouts.reset();
}

void BaiduPanPluginTest::pagingByOffset()
{
    m_pan->items << FakeBaiduPan::Item{QStringLiteral("/音乐"), true, 6, 1, 0};
    m_pan->addSongs(QStringLiteral("/音乐"), 237);
    BaiduPanPlugin_c &pan = BaiduPanPlugin_c::to();
    auto full = runBaidu(*m_clock, pan.getFileList(100, QStringLiteral("/音乐"), 100));
    QVERIFY(full);
    QCOMPARE(full->entries.size(), 100);
    QCOMPARE(full->nextStart, 200);
    auto last = runBaidu(*m_clock, pan.getFileList(100, QStringLiteral("/音乐"), 200));
    QCOMPARE(last->entries.size(), 37);
    QCOMPARE(last->nextStart, -1);
    // every call carries the drive's user agent
    QVERIFY(!m_pan->userAgents.isEmpty());
    for (const QByteArray &ua : std::as_const(m_pan->userAgents))
        QCOMPARE(ua, WvnNetManager_c::baiduPanUA.toUtf8());

    BaiduPanFolderList list;
    QVERIFY(runBaidu(*m_clock, list.init()));
    QCOMPARE(list.store().count(), 1);
    QVERIFY(runBaidu(*m_clock, list.openFolder(0)));
    QCOMPARE(list.store().count(), 100);
    QCOMPARE(list.folderPath(), QStringLiteral("/音乐"));
    QCOMPARE(runBaidu(*m_clock, list.onLoadMore()), MyListLoadResult_e::Success);
    QCOMPARE(list.store().count(), 200);
    QCOMPARE(runBaidu(*m_clock, list.onLoadMore()), MyListLoadResult_e::NoMore);
    QCOMPARE(list.store().count(), 237);
    const QList<qint64> songs = {list.store().list().first().song->audio.first().src.toLongLong()};
    QVERIFY(songs.first() >= 1000);
    QCOMPARE(list.store().list().first().song->audio.first().info->appInfo1,
             std::optional<QString>("/音乐/song 000.mp3"));
}

void BaiduPanPluginTest::loadAllAtAThousand()
{
    m_pan->items << FakeBaiduPan::Item{QStringLiteral("/全部"), true, 6, 1, 0};
    m_pan->addSongs(QStringLiteral("/全部"), 1205);
    BaiduPanFolderList list;
    QVERIFY(runBaidu(*m_clock, list.init()));
    QVERIFY(runBaidu(*m_clock, list.openFolder(0)));
    m_pan->listStarts.clear();
    m_pan->listLimits.clear();
    QVERIFY(runBaidu(*m_clock, baiduDone(list.checkAllDo())));
    QCOMPARE(m_pan->listStarts, (QList<qint64>{100, 1100}));
    QCOMPARE(m_pan->listLimits, (QList<qint64>{1000, 1000}));
    QCOMPARE(list.store().count(), 1205);
    QCOMPARE(list.store().checkCount(), 1205);
}

void BaiduPanPluginTest::errnoTexts_data()
{
    QTest::addColumn<qint64>("errnoValue");
    QTest::addColumn<QString>("text");
    QTest::newRow("-1") << qint64(-1) << "权益已过期";
    QTest::newRow("-3") << qint64(-3) << "文件不存在";
    QTest::newRow("-6") << qint64(-6) << "云盘身份验证失败";
    QTest::newRow("-31066") << qint64(-31066) << "文件不存在";
    QTest::newRow("2") << qint64(2) << "请求失败，参数错误";
    QTest::newRow("6") << qint64(6) << "不允许接入用户数据, 建议10分钟之后再进行授权重试";
    QTest::newRow("10") << qint64(10) << "转存文件已经存在";
    QTest::newRow("12") << qint64(12) << "批量转存出错";
    QTest::newRow("111") << qint64(111) << "云盘账号登录过期";
    QTest::newRow("255") << qint64(255) << "转存数量太多";
    QTest::newRow("2131") << qint64(2131) << "该分享不存在";
    QTest::newRow("31023") << qint64(31023) << "请求失败，参数错误";
    QTest::newRow("31034") << qint64(31034) << "请求过于频繁";
    QTest::newRow("7") << qint64(7) << "未知错误";
}

void BaiduPanPluginTest::errnoTexts()
{
    QFETCH(qint64, errnoValue);
    QFETCH(QString, text);
    ScriptedPopup popups;
    QVERIFY(!BaiduPanPlugin_c::respIsSuccess(QStringLiteral("msg"), errnoValue));
    QCOMPARE(popups.toasts(), QStringList{text});
    QVERIFY(BaiduPanPlugin_c::respIsSuccess(QString(), 0));
}

void BaiduPanPluginTest::searchKeyRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("quote to blank") << "a\"b" << "a b";
    QTest::newRow("30 characters cut to 28") << QString(30, u'歌') << QString(28, u'歌');
    QTest::newRow("28 kept") << QString(28, u'x') << QString(28, u'x');
}

void BaiduPanPluginTest::searchKeyRules()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QCOMPARE(BaiduPanPlugin_c::searchKey(text), key);
}

void BaiduPanPluginTest::searchAndTokenNeverLogged()
{
    m_pan->addSongs(QStringLiteral("/"), 8);
    LogCapture logs;
    BaiduPanFolderList list;
    QVERIFY(runBaidu(*m_clock, list.init()));
    QVERIFY(runBaidu(*m_clock, baiduDone(list.searchDriveDo(QStringLiteral("song")))));
    QCOMPARE(m_pan->searchKeys, QStringList{"song"});
    QCOMPARE(list.store().count(), 5); // at most 5
    QVERIFY(!list.isCrudeList());
    QVERIFY(runBaidu(*m_clock, baiduDone(list.searchDriveDo(QString()))));
    QVERIFY(list.isCrudeList());
    QCOMPARE(list.store().count(), 8);

    ScriptedPopup popups;
    m_pan->forceErrno = 31034;
    QVERIFY(!runBaidu(*m_clock, BaiduPanPlugin_c::to().search(QStringLiteral("/"), QStringLiteral("x"))));
    QCOMPARE(popups.toasts(), QStringList{"『百度云盘』搜索失败"});
    QVERIFY(!runBaidu(*m_clock, BaiduPanPlugin_c::to().getFileList(100, QStringLiteral("/"), 0)));
    QVERIFY(!logs.records.isEmpty());
    QVERIFY(!logs.containsText(m_pan->accessToken));
}

void BaiduPanPluginTest::clientRebuiltAfterRenewal()
{
    BaiduPanPlugin_c &pan = BaiduPanPlugin_c::to();
    const auto first = runBaidu(*m_clock, pan.getPlugin());
    QVERIFY(first);
    QCOMPARE(runBaidu(*m_clock, pan.getPlugin()), first); // reused while the token holds
    m_token = m_pan->accessToken = QStringLiteral("baidu-access-renewed");
    const auto second = runBaidu(*m_clock, pan.getPlugin());
    QVERIFY(second && second != first);
    QCOMPARE(second->accessToken(), QStringLiteral("baidu-access-renewed"));
    const auto user = runBaidu(*m_clock, pan.getUserInfo(false));
    QVERIFY(user);
    QCOMPARE(user->vipText(), QStringLiteral("超级会员"));
    // unbound: no client at all
    m_token.clear();
    QVERIFY(!runBaidu(*m_clock, pan.getPlugin()));

    // the renewal on the service: lifetime from now
    const auto token = runBaidu(*m_clock, pan.refreshAccessToken(QStringLiteral("r")));
    QVERIFY(token);
    QCOMPARE(token->expires, m_clock->nowMs() / 1000 + 2592000);
}

void BaiduPanPluginTest::bindUrlMustBeHttps_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://openapi.example.test/oauth/authorize?x=1" << true;
    QTest::newRow("http elsewhere") << "http://openapi.example.test/oauth" << false;
    QTest::newRow("http on the loopback") << "http://127.0.0.1:8080/oauth" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
}

void BaiduPanPluginTest::bindUrlMustBeHttps()
{
    QFETCH(QString, url);
    QFETCH(bool, opens);
    m_pan->bindUrl = url;
    const auto got = runBaidu(*m_clock, BaiduPanPlugin_c::to().getBindUrl(800, 600));
    QCOMPARE(got.has_value(), opens);
    const QUrlQuery form = m_http->requestsTo(QStringLiteral("/api/user/baiduPan/login")).last().form();
    QCOMPARE(form.queryItemValue(QStringLiteral("platform")), QStringLiteral("windows"));
}

WVN_TEST_MAIN(BaiduPanPluginTest)
#include "baidu_pan_plugin_test.moc"
