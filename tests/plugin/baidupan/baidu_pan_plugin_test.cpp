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

// Runs the drive plugin and its folder list against the fake drive held in m_rig. A test first
// seeds m_rig.pan with folders and songs or bends its behaviour, then calls the BaiduPanPlugin_c
// singleton or a BaiduPanFolderList. The calls are asynchronous, so driveValue and driveDone run
// them to their end on the rig's clock. Afterwards the results are compared, often together with
// what the fake recorded: starts, limits, user agents and renewals. Qt Test runs init() and
// cleanup() around every data row, so what is seeded in one row has to be seeded again in the
// next.
class BaiduPanPluginTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pagingByOffset();
    void loadAllAtAThousand();
    void fullPagesForEverEnd();
    void refusedTokenIsRenewedOnce();
    void errnoTexts_data();
    void errnoTexts();
    void searchKeyRules_data();
    void searchKeyRules();
    void searchAndTokenNeverLogged();
    void clientRebuiltAfterRenewal();
    void bindUrlMustBeHttps_data();
    void bindUrlMustBeHttps();

private:
    FakeBaiduPanRig m_rig;
};

void BaiduPanPluginTest::init()
{
    m_rig.setUp();
}

void BaiduPanPluginTest::cleanup()
{
    m_rig.tearDown();
}

// Walks 237 songs with a limit of 100. Start 100 gives 100 entries and points on to 200; start 200
// gives the last 37 and -1, the mark for no further page. The same folder is then walked through
// the list object, which has to arrive at the same 237.
void BaiduPanPluginTest::pagingByOffset()
{
    m_rig.pan->items << FakeBaiduPan::Item{QStringLiteral("/音乐"), true, 6, 1, 0};
    m_rig.pan->addSongs(QStringLiteral("/音乐"), 237);
    BaiduPanPlugin_c &pan = BaiduPanPlugin_c::to();
    auto full = driveValue(pan.getFileList(100, QStringLiteral("/音乐"), 100), *m_rig.clock);
    QVERIFY(full);
    QCOMPARE(full->entries.size(), 100);
    QCOMPARE(full->nextStart, 200);
    auto last = driveValue(pan.getFileList(100, QStringLiteral("/音乐"), 200), *m_rig.clock);
    QCOMPARE(last->entries.size(), 37);
    QCOMPARE(last->nextStart, -1);
    // every call carries the drive's user agent
    QVERIFY(!m_rig.pan->userAgents.isEmpty());
    for (const QByteArray &ua : std::as_const(m_rig.pan->userAgents))
        QCOMPARE(ua, WvnNetManager_c::baiduPanUA.toUtf8());

    BaiduPanFolderList list;
    QVERIFY(driveValue(list.init(), *m_rig.clock));
    QCOMPARE(list.store().count(), 1);
    QVERIFY(driveValue(list.openFolder(0), *m_rig.clock));
    QCOMPARE(list.store().count(), 100);
    QCOMPARE(list.folderPath(), QStringLiteral("/音乐"));
    QCOMPARE(driveValue(list.onLoadMore(), *m_rig.clock), MyListLoadResult_e::Success);
    QCOMPARE(list.store().count(), 200);
    // NoMore can come along with new entries: this call still adds the last 37, so a caller must
    // not take NoMore to mean that nothing changed.
    QCOMPARE(driveValue(list.onLoadMore(), *m_rig.clock), MyListLoadResult_e::NoMore);
    QCOMPARE(list.store().count(), 237);
    const QList<qint64> songs = {list.store().list().first().song->audio.first().src.toLongLong()};
    // toLongLong() gives 0 for text that is no number, so the lower bound also catches a source
    // that holds something other than a numeric id.
    QVERIFY(songs.first() >= 1000);
    QCOMPARE(list.store().list().first().song->audio.first().info->appInfo1,
             std::optional<QString>("/音乐/song 000.mp3"));
}

// A drive that answers every start with the folder's first page: load more ends when
// a page adds nothing, and adding the folder's songs ends too.
void BaiduPanPluginTest::fullPagesForEverEnd()
{
    m_rig.pan->items << FakeBaiduPan::Item{QStringLiteral("/满"), true, 6, 1, 0};
    m_rig.pan->addSongs(QStringLiteral("/满"), 100);
    // From here the fake answers start 100 with the same 100 songs as start 0, so the offset alone
    // can't tell the list that it has reached the end.
    m_rig.pan->ignoresStart = true;
    BaiduPanFolderList list;
    QVERIFY(driveValue(list.init(), *m_rig.clock));
    QVERIFY(driveValue(list.openFolder(0), *m_rig.clock));
    QCOMPARE(list.store().count(), 100);
    QCOMPARE(driveValue(list.onLoadMore(), *m_rig.clock), MyListLoadResult_e::NoMore);
    QCOMPARE(list.store().count(), 100);
    // Once the list has answered NoMore, a further load more must be settled without a request, so
    // the number of recorded starts stays as it is.
    const qsizetype asked = m_rig.pan->listStarts.size();
    QCOMPARE(driveValue(list.onLoadMore(), *m_rig.clock), MyListLoadResult_e::NoMore);
    QCOMPARE(m_rig.pan->listStarts.size(), asked);

    // A fresh list, because the first one already stands inside the folder. Here the folder entry
    // itself is handed over, and the walk has to page through it on its own; stopped stays false
    // because the walk ended by itself.
    BaiduPanFolderList again;
    QVERIFY(driveValue(again.init(), *m_rig.clock));
    const auto walked = driveValue(again.onAddFolderSongs({again.store().list().first()}), *m_rig.clock);
    QCOMPARE(walked.songs.size(), 100);
    QVERIFY(!walked.stopped);
}

// A token the drive refuses (errno 111) is renewed once, and the call goes once more
// with the new one; a renewal that gives no new token leaves the refusal.
void BaiduPanPluginTest::refusedTokenIsRenewedOnce()
{
    m_rig.pan->items << FakeBaiduPan::Item{QStringLiteral("/a.mp3"), false, 2, 1, 10};
    BaiduPanPlugin_c &pan = BaiduPanPlugin_c::to();
    // Copied before the call, since the renewal is recorded under the token that was refused and
    // not under the new one.
    const QString old = m_rig.token;
    // Only the fake's token changes, so the one the plugin still holds is now stale and its first
    // request is refused.
    m_rig.pan->accessToken = QStringLiteral("baidu-access-9");
    const auto page = driveValue(pan.getFileList(100, QStringLiteral("/"), 0), *m_rig.clock);
    QVERIFY(page);
    QCOMPARE(page->entries.size(), 1);
    QCOMPARE(m_rig.renewals, QStringList{old});
    QCOMPARE(m_rig.pan->userAgents.size(), 2); // refused, then answered

    // The counters run on from the first half: one more renewal is tried, making 2, and one more
    // request is sent, making 3. A fourth request would mean the refused token had been sent
    // again.
    m_rig.renew = false;
    m_rig.pan->accessToken = QStringLiteral("baidu-access-10");
    QVERIFY(!driveValue(pan.getFileList(100, QStringLiteral("/"), 0), *m_rig.clock));
    QCOMPARE(m_rig.renewals.size(), 2);
    QCOMPARE(m_rig.pan->userAgents.size(), 3); // the same token is not sent again
}

// Opening the folder loads the first 100 of 1205 songs in the usual way. Checking all then goes on
// from there in steps of 1000: start 100 brings 1000, start 1100 brings the last 105, and no third
// request may follow.
void BaiduPanPluginTest::loadAllAtAThousand()
{
    m_rig.pan->items << FakeBaiduPan::Item{QStringLiteral("/全部"), true, 6, 1, 0};
    m_rig.pan->addSongs(QStringLiteral("/全部"), 1205);
    BaiduPanFolderList list;
    QVERIFY(driveValue(list.init(), *m_rig.clock));
    QVERIFY(driveValue(list.openFolder(0), *m_rig.clock));
    // Opening the folder has already recorded its own start and limit; they are cleared so that
    // the comparisons see only the requests of checkAllDo().
    m_rig.pan->listStarts.clear();
    m_rig.pan->listLimits.clear();
    QVERIFY(driveDone(list.checkAllDo(), *m_rig.clock));
    QCOMPARE(m_rig.pan->listStarts, (QList<qint64>{100, 1100}));
    QCOMPARE(m_rig.pan->listLimits, (QList<qint64>{1000, 1000}));
    QCOMPARE(list.store().count(), 1205);
    QCOMPARE(list.store().checkCount(), 1205);
}

// Several codes share one text, such as -3 with -31066 and 2 with 31023. The qint64 casts are
// needed because Qt Test checks that each value has exactly its column's type.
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
    // A code without a text of its own falls back to the general one.
    QTest::newRow("7") << qint64(7) << "未知错误";
}

void BaiduPanPluginTest::errnoTexts()
{
    QFETCH(qint64, errnoValue);
    QFETCH(QString, text);
    ScriptedPopup popups;
    // The text is chosen by the number alone: the message passed in does not turn up in the toast.
    QVERIFY(!BaiduPanPlugin_c::respIsSuccess(QStringLiteral("msg"), errnoValue));
    QCOMPARE(popups.toasts(), QStringList{text});
    QVERIFY(BaiduPanPlugin_c::respIsSuccess(QString(), 0));
}

// The cut is counted in characters and not in bytes: 28 of the Chinese characters are kept
// although they take 84 bytes in UTF-8.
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
    m_rig.pan->addSongs(QStringLiteral("/"), 8);
    // Capturing starts before the first call, so the lines written by listing, searching and
    // failing are all looked at in the end.
    LogCapture logs;
    BaiduPanFolderList list;
    QVERIFY(driveValue(list.init(), *m_rig.clock));
    QVERIFY(driveDone(list.searchDriveDo(QStringLiteral("song")), *m_rig.clock));
    QCOMPARE(m_rig.pan->searchKeys, QStringList{"song"});
    QCOMPARE(list.store().count(), 5); // at most 5
    QVERIFY(!list.isCrudeList());
    // An empty search text leaves the search and brings the plain folder back, with all 8 songs
    // instead of the 5 found.
    QVERIFY(driveDone(list.searchDriveDo(QString()), *m_rig.clock));
    QVERIFY(list.isCrudeList());
    QCOMPARE(list.store().count(), 8);

    ScriptedPopup popups;
    m_rig.pan->forceErrno = 31034;
    QVERIFY(!driveValue(BaiduPanPlugin_c::to().search(QStringLiteral("/"), QStringLiteral("x")), *m_rig.clock));
    // A failed search shows its own text only; the text that belongs to errno 31034 must not
    // appear as a second toast.
    QCOMPARE(popups.toasts(), QStringList{"『百度云盘』搜索失败"});
    QVERIFY(!driveValue(BaiduPanPlugin_c::to().getFileList(100, QStringLiteral("/"), 0), *m_rig.clock));
    // Without any captured line the next check would pass without having looked at anything.
    QVERIFY(!logs.records.isEmpty());
    QVERIFY(!logs.containsText(m_rig.pan->accessToken));
}

void BaiduPanPluginTest::clientRebuiltAfterRenewal()
{
    BaiduPanPlugin_c &pan = BaiduPanPlugin_c::to();
    const auto first = driveValue(pan.getPlugin(), *m_rig.clock);
    QVERIFY(first);
    QCOMPARE(driveValue(pan.getPlugin(), *m_rig.clock), first); // reused while the token holds
    // Both sides change together, so no request is refused here: getPlugin() has to notice by
    // itself that its client was built with another token.
    m_rig.token = m_rig.pan->accessToken = QStringLiteral("baidu-access-renewed");
    const auto second = driveValue(pan.getPlugin(), *m_rig.clock);
    QVERIFY(second && second != first);
    QCOMPARE(second->accessToken(), QStringLiteral("baidu-access-renewed"));
    const auto user = driveValue(pan.getUserInfo(false), *m_rig.clock);
    QVERIFY(user);
    QCOMPARE(user->vipText(), QStringLiteral("超级会员"));
    // unbound: no client at all
    m_rig.token.clear();
    QVERIFY(!driveValue(pan.getPlugin(), *m_rig.clock));

    // the renewal on the service: lifetime from now
    // the wait may move the test clock on: the lifetime counts from a moment inside it
    const qint64 before = m_rig.clock->nowMs() / 1000;
    const auto token = driveValue(pan.refreshAccessToken(QStringLiteral("r")), *m_rig.clock);
    QVERIFY(token);
    QVERIFY2(token->expires >= before + 2592000 && token->expires <= m_rig.clock->nowMs() / 1000 + 2592000,
        qPrintable(QString::number(token->expires - before)));
    // a refresh token works once; a lifetime out of reason ends ten years on at the most
    QVERIFY(!driveValue(pan.refreshAccessToken(QStringLiteral("r")), *m_rig.clock));
    // Adding this lifetime to the present time would overflow a qint64, so it has to be limited
    // before the sum. The renewal uses the refresh token returned by the first one, as "r" is
    // spent.
    m_rig.pan->lifetimeS = std::numeric_limits<qint64>::max();
    const auto longest = driveValue(pan.refreshAccessToken(token->reflushToken), *m_rig.clock);
    QVERIFY(longest);
    // Ten years are counted with 366 days each, which leaves room for however many leap days fall
    // into them.
    QVERIFY(longest->expires <= m_rig.clock->nowMs() / 1000 + 10LL * 366 * 86400);
}

// Plain http is accepted for the loopback address only; other schemes are refused whatever they
// point to.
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
    m_rig.pan->bindUrl = url;
    const auto got = driveValue(BaiduPanPlugin_c::to().getBindUrl(800, 600), *m_rig.clock);
    QCOMPARE(got.has_value(), opens);
    // Checked for refused rows as well: the address comes from the service's answer, so the
    // request has gone out before the address can be turned down.
    const QUrlQuery form = m_rig.http->requestsTo(QStringLiteral("/api/user/baiduPan/login")).last().form();
    QCOMPARE(form.queryItemValue(QStringLiteral("platform")), QStringLiteral("windows"));
}

WVN_TEST_MAIN(BaiduPanPluginTest)
#include "baidu_pan_plugin_test.moc"
