// test-label: video
// The video-site client against the loopback fake of the site: signing, keys, cookies,
// lookups, search and the account calls.
#include "fakes/fake_video_site.h"
#include "manager/net_manager.h"
#include "plugin/bili/bili_plugin.h"
#include "quillon/util/logger.h"
#include "support/clock_drive.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QDateTime>
#include <QTest>

#include <openssl/md5.h>

namespace {

// The MD5 of a text as lower-case hex, by OpenSSL rather than the code under test.
QString opensslMd5(const QByteArray &text)
{
    // The digest is raw bytes in which a zero may occur, so the conversion to hex is given the
    // length MD5_DIGEST_LENGTH; without it QByteArray would stop at the first zero byte.
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(reinterpret_cast<const unsigned char *>(text.constData()), size_t(text.size()), digest);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), MD5_DIGEST_LENGTH).toHex());
}

// Reads the date and time in the machine's own time zone, because the key tests turn on the local
// calendar day. With UTC times, 23:55 and 0:05 could fall on one local day in some zones and the
// expected refetch would not happen.
qint64 localMs(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

// Stands in for the account store. A test sets the cookie field directly and the network manager
// asks for it through the port; an empty optional means that no account is bound.
class BiliTokens final : public IAccountTokensPort {
public:
    std::optional<QString> cookie;
    QCoro::Task<std::optional<QString>> getAliDriveAuthorization(bool, std::optional<QString>) override { co_return std::nullopt; }
    std::optional<QString> biliCookieStr() override { return cookie; }
};

// Builds one row of a search answer with valid defaults. The dates are left out, so a case that
// needs pubdate or senddate adds them, and a case for bad input overwrites a field such as play.
Json searchItem(const char *bvid, const char *title, const char *pic, const char *duration)
{
    Json j = Json::object();
    j["bvid"] = bvid;
    j["title"] = title;
    j["pic"] = pic;
    j["author"] = "某UP";
    j["play"] = 1234;
    j["duration"] = duration;
    return j;
}

} // namespace

// QTest runs init before and cleanup after every test slot and every data row, so no test sees the
// requests, keys or cookies of another. The tests set flags and replies on m_site or m_http, call
// the client and then check both its result and the requests that reached the service.
class BiliPluginTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void signedQueryText();
    void mixinKeyAndKeyUrls();
    void keysCountForTheirDate_data();
    void keysCountForTheirDate();
    void navFallbackAndMissingKeys();
    void cookiesExpireWithTheLastDatedOne();
    void accountCookiesStayOnTheSite();
    void searchReading();
    void searchWithoutCookiesOrKeys();
    void videoLookup();
    void audioTrackLookup();
    void accountRecord();
    void qrPollGivesTokenAndCookies();

private:
    void start(qint64 nowMs);

    std::unique_ptr<ManualClock> m_clock;
    // Declared before m_site, which is built on it, so that member destruction in reverse order
    // also takes the site first.
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<FakeVideoSite> m_site;
    std::unique_ptr<NoNetTimeouts> m_noTimeouts;
    BiliTokens m_tokens;
};

// Puts a new manual clock at nowMs and then resets the network manager and the client, so that
// keys fetched at an earlier time are not reused. It leaves the fake service alone: recorded
// requests and flags on the site stay as they were.
void BiliPluginTest::start(qint64 nowMs)
{
    // make_unique builds the new clock before the assignment destroys the old one. Without this
    // separate reset the old destructor would run last and leave no clock installed.
    m_clock.reset(); // the old clock uninstalls whatever clock is installed
    m_clock = std::make_unique<ManualClock>(nowMs);
    WvnNetManager_c::resetForTests();
    BiliPlugin_c::resetForTests();
}

void BiliPluginTest::init()
{
    m_noTimeouts = std::make_unique<NoNetTimeouts>();
    m_http = std::make_unique<FakeService>();
    m_site = std::make_unique<FakeVideoSite>(*m_http);
    m_site->pointBasesHere();
    // Assigning a fresh value clears a cookie left by the previous test while the address of
    // m_tokens stays the same.
    m_tokens = BiliTokens();
    // The manager gets a plain pointer to a member of this object, so cleanup has to set the port
    // back to null.
    WvnNetManager_c::setAccountTokensPort(&m_tokens);
    // Nine in the morning is far from midnight. The cookie test moves the clock on by three hours
    // and one second in all and still ends on the same date.
    start(localMs(2024, 3, 5, 9));
}

// Takes things down against the order of init: the client and its port first, then the base
// addresses, then the site before the service it refers to. The clock is uninstalled before it is
// destroyed.
void BiliPluginTest::cleanup()
{
    BiliPlugin_c::resetForTests();
    WvnNetManager_c::setAccountTokensPort(nullptr);
    WvnNetManager_c::resetForTests();
    FakeVideoSite::clearBases();
    m_site.reset();
    m_http.reset();
    Clock::install(nullptr);
    m_clock.reset();
    m_noTimeouts.reset();
}

void BiliPluginTest::signedQueryText()
{
    // The keys are added in another order than the expected text has them, so the comparison fails
    // if signQuery does not sort. Numbers, a bool and texts are mixed to fix how each kind is
    // written.
    Json params = Json::object();
    params["zab"] = 1919810;
    params["foo"] = "114";
    // Traced by hand: the first character becomes %E5%91%A8, the space becomes +, the five
    // characters !'()* vanish between a and b, and the tilde stays, which gives %E5%91%A8+ab~.
    params["text"] = "周 a!'()*b~";
    params["pre"] = "%7B";
    params["flag"] = false;
    params["bar"] = "514";
    const QString mixin = QString::fromLatin1(FakeVideoSite::mixinKey);
    // written out by hand: keys in code-unit order, the five characters gone, a space as
    // "+", UTF-8 bytes as upper-case %XX, a percent sign encoded again, wts added
    const QByteArray expected =
        "bar=514&flag=false&foo=114&pre=%257B&text=%E5%91%A8+ab~&wts=1702204169&zab=1919810";
    // The time is passed in and not read from a clock, so the result is the same on each run. The
    // hash covers the sorted query followed directly by the mixin key; the key itself is not part
    // of the text that is sent.
    const QString signedQuery = BiliWbi_c::signQuery(params, mixin, 1702204169);
    QCOMPARE(signedQuery, QString::fromLatin1(expected + "&w_rid=" + opensslMd5(expected + mixin.toLatin1()).toLatin1()));
}

void BiliPluginTest::mixinKeyAndKeyUrls()
{
    QCOMPARE(BiliWbi_c::mixinKeyOf(FakeVideoSite::imgKey, FakeVideoSite::subKey),
             std::optional<QString>(FakeVideoSite::mixinKey));
    // Joined, these two have nine characters, too few for a mixin key. The answer must be nullopt
    // and not a shorter key or a read past the end.
    QCOMPARE(BiliWbi_c::mixinKeyOf("short", "keys"), std::nullopt);
    // The key is the file name without its extension: what stands after the last slash and before
    // the dot.
    QCOMPARE(BiliWbi_c::keyFromUrl("https://i0.hdslb.com/bfs/wbi/7cd0849.png"), std::optional<QString>("7cd0849"));
    QCOMPARE(BiliWbi_c::keyFromUrl("https://i0.hdslb.com/bfs/wbi/nodot"), std::nullopt);
    // The last dot stands before the last slash here, so the file name is empty. Looking for a dot
    // anywhere in the address would wrongly find one.
    QCOMPARE(BiliWbi_c::keyFromUrl("https://i0.hdslb.com/a.b/"), std::nullopt);
}

void BiliPluginTest::keysCountForTheirDate_data()
{
    QTest::addColumn<qint64>("fetched");
    QTest::addColumn<qint64>("asked");
    QTest::addColumn<bool>("fetchedAgain");
    // Nearly 24 hours apart (23 h 50 min) but on one date, so the keys still hold. The next row is
    // ten minutes apart across midnight and needs new ones: the date counts, not the age.
    QTest::newRow("later the same day") << localMs(2024, 3, 5, 0, 5) << localMs(2024, 3, 5, 23, 55) << false;
    QTest::newRow("the next day") << localMs(2024, 3, 5, 23, 55) << localMs(2024, 3, 6, 0, 5) << true;
    // Both dates are the 5th. Comparing the day of the month alone would keep the old keys.
    QTest::newRow("the same day of the next month") << localMs(2024, 3, 5, 9) << localMs(2024, 4, 5, 9) << true;
}

void BiliPluginTest::keysCountForTheirDate()
{
    QFETCH(qint64, fetched);
    QFETCH(qint64, asked);
    QFETCH(bool, fetchedAgain);
    // Starts again at the time of the row, since init has already put the clock at nine o'clock of
    // a fixed date.
    start(fetched);
    QVERIFY(wait(BiliPlugin_c::to().flushWbi()));
    QCOMPARE(m_http->count(FakeVideoSite::navPath), 1);
    // Moves the clock by the difference between the two times, for example 600'000 ms for the row
    // across midnight. The client is not reset in between, so the second call meets the keys of
    // the first.
    m_clock->advance(asked - fetched);
    QVERIFY(wait(BiliPlugin_c::to().flushWbi()));
    QCOMPARE(m_http->count(FakeVideoSite::navPath), fetchedAgain ? 2 : 1);
    // The fake serves the same keys both times, so the request count shows whether they were
    // fetched again; this check shows that a usable key is held in either case.
    QCOMPARE(BiliPlugin_c::to().wbi().mixinKey, QString::fromLatin1(FakeVideoSite::mixinKey));
}

void BiliPluginTest::navFallbackAndMissingKeys()
{
    // the first address down: the old one serves the keys
    m_site->navOldOnly = true;
    QVERIFY(wait(BiliPlugin_c::to().flushWbi()));
    QCOMPARE(m_http->count(FakeVideoSite::navOldPath), 1);

    // no keys: every signed call gives nothing and asks again next time (an answer with
    // "data" is not followed by the old address)
    start(localMs(2024, 3, 5, 10));
    // The call to start has dropped the keys fetched above, although the date is unchanged.
    // Without that the client would still hold valid keys and these flags would have no effect.
    m_site->navOldOnly = false;
    m_site->navHasKeys = false;
    m_http->clearRequests();
    // Two calls that need a signature, each asking for the keys once, make the count of 2 below.
    // The lookup of the user must stop there: no unsigned request may reach its path.
    QCOMPARE(wait(BiliPlugin_c::to().getBiliUpInfo(7)), std::nullopt);
    QCOMPARE(wait(BiliPlugin_c::to().encodeWbiQuery(Json::object())), std::nullopt);
    QCOMPARE(m_http->count(FakeVideoSite::navPath), 2);
    QCOMPARE(m_http->count(FakeVideoSite::navOldPath), 0);
    QCOMPARE(m_http->count(FakeVideoSite::upInfoPath), 0);
    // neither address has keys
    m_site->navOldOnly = true;
    // Now the first address fails, so the old one is asked as well. navHasKeys is still false, and
    // the outcome is the same as before.
    QCOMPARE(wait(BiliPlugin_c::to().encodeWbiQuery(Json::object())), std::nullopt);
    QCOMPARE(m_http->count(FakeVideoSite::navOldPath), 1);

    // keys that are there but unreadable are logged once per attempt
    LogCapture log;
    // The answer has code 0 and a wbi_img, but sub_url is a number where a text is needed. This is
    // a failed conversion, not a missing key, and so it is logged.
    m_http->on(FakeVideoSite::navPath, FakeReply::json(Json::parse(
        R"({"code":0,"data":{"wbi_img":{"img_url":"https://x.test/a.png","sub_url":5}}})")));
    QVERIFY(!wait(BiliPlugin_c::to().flushWbi()));
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("flushWbi 失败")), 1);

    // and once keys come back, a signed call goes out and the site accepts its signature
    m_site->navHasKeys = true;
    // The bad answer set above would otherwise stay in place for this path. With a failing reply
    // here instead, the client goes on to the old address, which serves keys again.
    m_http->on(FakeVideoSite::navPath, [](const FakeRequest &) { return FakeReply::html(500, "down"); });
    m_site->upInfos.insert(7, Json::parse(R"({"mid":7,"name":"七号"})"));
    const auto up = wait(BiliPlugin_c::to().getBiliUpInfo(7));
    QVERIFY(up);
    QCOMPARE(up->name, QStringLiteral("七号"));
    // The fake counts the signatures it turns down, so zero together with the name read above
    // shows that the query was signed with the right key.
    QCOMPARE(m_site->refusedSignatures, 0);
}

// Follows one set of cookies from the first fetch through reuse, refresh and failure. The clock is
// moved by hand to one second before and one second after the expiry.
void BiliPluginTest::cookiesExpireWithTheLastDatedOne()
{
    // The times come from the manual clock, against which the expiry is checked, and are in UTC
    // because the header text says GMT.
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(m_clock->nowMs() + 3600'000, Qt::UTC);
    const QDateTime last = QDateTime::fromMSecsSinceEpoch(m_clock->nowMs() + 7200'000, Qt::UTC);
    // The C locale gives English day and month names on any machine. The text has whole seconds
    // only, which loses nothing here because the clock starts on a full second; the exact
    // comparison of the expiry depends on that.
    const auto httpDate = [](const QDateTime &t) {
        return QLocale::c().toString(t, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
    };
    // The later date comes first and the earlier one last, so taking the latest date would give a
    // different result from taking the last one. The entry without a name has to be dropped, and
    // both spellings of Expires have to be read.
    m_site->rootCookies = {"buvid3=B3; Expires=" + httpDate(last) + "; Path=/",
                           "b_nut=100; Max-Age=31536000; Path=/",
                           "=nameless",
                           "buvid4=B4; expires=" + httpDate(first) + "; Max-Age=60; path=/"};
    BiliPlugin_c &bili = BiliPlugin_c::to();
    QVERIFY(wait(bili.flushCookies()));
    QCOMPARE(bili.cookies().getString(), std::optional<QString>("buvid3=B3; b_nut=100; buvid4=B4"));
    // the last dated cookie decides (also beside a Max-Age), Max-Age is not read
    QCOMPARE(bili.cookies().expires, first.toMSecsSinceEpoch());
    // One second before the expiry the cookies still hold, so the count of requests to the main
    // page stays at 1. The step of 2000 ms below then lands one second after it.
    m_clock->advance(3600'000 - 1000);
    QVERIFY(wait(bili.flushCookies()));
    QCOMPARE(m_http->count("/"), 1);
    m_clock->advance(2000);
    // while new cookies are asked for, the ones before still go with a search under way
    m_http->holdNext("/");
    bool refreshed = false;
    // Connects without waiting, because the answer is held back and a blocking wait would not
    // return. The lambda writes to the local flag, which is waited for below before the test goes
    // on.
    QCoro::connect(bili.flushCookies(), this, [&refreshed](bool) { refreshed = true; });
    // Waits until the request is at the service, so that the next check is made in the middle of
    // the refresh.
    QTRY_COMPARE(m_http->heldCount("/"), 1);
    QCOMPARE(bili.cookies().getString(), std::optional<QString>("buvid3=B3; b_nut=100; buvid4=B4"));
    m_http->release("/");
    QTRY_VERIFY(refreshed);
    QCOMPARE(m_http->count("/"), 2);

    // a main site that answers with another status leaves no cookies
    m_clock->advance(7200'000);
    // The fake still sends the dates from the start of the test, and by now both have passed, so
    // the client has to ask again and meets this one failing reply.
    m_http->once("/", FakeReply::html(503, "busy"));
    QVERIFY(!wait(bili.flushCookies()));
    // After a failed refresh the old cookies are gone, unlike during the refresh above, where they
    // were kept.
    QCOMPARE(bili.cookies().getString(), std::nullopt);
}

void BiliPluginTest::accountCookiesStayOnTheSite()
{
    m_tokens.cookie = QStringLiteral("SESSDATA=secret-sess; bili_jct=jct");
    // A second service listens on its own port. The base addresses point to the first one, so this
    // one counts as foreign to the site.
    FakeService elsewhere; // a stream or picture host
    elsewhere.on("/a.m4s", FakeReply::bytes("x"));
    WvnNetManager_c &net = WvnNetManager_c::to();
    QVERIFY(wait(net.bili_get(elsewhere.url("/a.m4s"), MyHeaders(), MyNetArgs(), true)));
    // The request itself succeeds; it is just sent without the account cookie, although one is
    // bound.
    QVERIFY(!elsewhere.requests().last().hasHeader("Cookie"));
    m_http->on("/x/any", FakeReply::json(Json::object()));
    // The chosen set of headers must not change whether the account cookie goes along.
    for (WvnBiliHeaders_e set : {WvnBiliHeaders_e::None, WvnBiliHeaders_e::WWW, WvnBiliHeaders_e::Space}) {
        QVERIFY(wait(net.bili_get(m_http->url("/x/any"), MyHeaders(), MyNetArgs(), true, set)));
        QCOMPARE(m_http->requests().last().header("Cookie"), QByteArray("SESSDATA=secret-sess; bili_jct=jct"));
    }
    // the same origin on another scheme or port is another host
    QVERIFY(!WvnNetManager_c::isBiliSiteUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(m_http->port())));
    // Here the scheme matches and the port alone differs. Both services are listening at the same
    // time, so their ports cannot be equal.
    QVERIFY(!WvnNetManager_c::isBiliSiteUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(elsewhere.port())));
}

void BiliPluginTest::searchReading()
{
    const QByteArray expires = QLocale::c()
        .toString(QDateTime::fromMSecsSinceEpoch(m_clock->nowMs() + 86400'000, Qt::UTC),
                  QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
    // One dated and one undated cookie: the date of the first, a day ahead, holds for the pair,
    // and both are sent in this order.
    m_site->rootCookies = {"buvid3=B3; Expires=" + expires + "; Path=/", "b_nut=9; Path=/"};
    // The marked words of the title arrive as HTML tags, which have to go while the text between
    // them stays. The picture address has no scheme and gets https.
    Json a = searchItem("BV1xx411c7mD", R"(<em class="keyword">晴天</em> 吉他 <em class="keyword">晴天</em>)",
                        "//i0.hdslb.test/a.jpg", "3:25");
    a["pubdate"] = 1700000000;
    a["senddate"] = 1600000000;
    // Three fields are hours, minutes and seconds: 3600 + 120 + 3 = 3723 seconds, kept as
    // 3'723'000 ms.
    Json b = searchItem("BV17x411w7KC", "长视频", "https://i0.hdslb.test/b.jpg", "1:2:3");
    b["senddate"] = 1600000000;
    Json c = searchItem("BV1Si4y1e72D", "空时长", "", "");
    // A field that is not a number counts as 0 and the rest still counts, so x:5 gives 5'000 ms.
    Json d = searchItem("BV1GJ4y1875S", "坏字段", "/relative.jpg", "x:5");
    d["play"] = "many";
    // seven fields: too long to count, no length at all
    Json e = searchItem("BV1ab411c7mE", "超长", "", "9:9:9:9:9:9:9");
    // 999999999 times 60 to the sixth power is about 4.67e19, more than a qint64 can hold. The row
    // of nines would fit and gives 0 all the same.
    Json f = searchItem("BV1ab411c7mF", "巨大", "", "999999999:0:0:0:0:0:0");
    m_site->searchResults = {a, b, c, d, e, f};

    // There are two optionals: the outer one comes from driveClock and the inner one from the
    // search. A search that gives nothing is seen as a set outer one with an empty inner one.
    const auto found = driveClock(BiliPlugin_c::to().searchType(QStringLiteral("周杰伦 晴天")), *m_clock);
    QVERIFY(found && *found);
    const QList<BiliVideoInfoEntity_c> &list = **found;
    QCOMPARE(list.size(), 6);
    QCOMPARE(list[4].duration, qint64(0));
    QCOMPARE(list[5].duration, qint64(0));
    QCOMPARE(list[0].title, QStringLiteral("晴天 吉他 晴天"));
    QCOMPARE(list[0].pic.src, QStringLiteral("https://i0.hdslb.test/a.jpg"));
    QCOMPARE(list[0].pic.info->type, MySrcType_e::Bili);
    QCOMPARE(list[0].own, QStringLiteral("某UP"));
    QCOMPARE(list[0].playNum, qint64(1234));
    QVERIFY(list[0].pages.isEmpty());
    const QList<qint64> durations{list[0].duration, list[1].duration, list[2].duration, list[3].duration};
    QCOMPARE(durations, (QList<qint64>{205'000, 3'723'000, 0, 5'000}));
    // milliseconds, from pubdate, else senddate, else 0
    const QList<qint64> created{list[0].created_time, list[1].created_time, list[2].created_time};
    QCOMPARE(created, (QList<qint64>{1700000000'000, 1600000000'000, 0}));
    QCOMPARE(list[2].pic.info->type, MySrcType_e::Undefined);
    QCOMPARE(list[3].playNum, qint64(0));

    const FakeRequest r = m_http->requestsTo(FakeVideoSite::searchPath).first();
    QVERIFY(FakeVideoSite::signatureValid(r));
    // Checked on the raw target, because reading the query item could decode it and hide how the
    // space was written. The final & shows that the value ends there.
    QVERIFY(r.target.contains(QLatin1String("keyword=%E5%91%A8%E6%9D%B0%E4%BC%A6+%E6%99%B4%E5%A4%A9&")));
    QCOMPARE(r.query.queryItemValue("search_type"), QStringLiteral("video"));
    QCOMPARE(r.header("Cookie"), QByteArray("buvid3=B3; b_nut=9"));
}

void BiliPluginTest::searchWithoutCookiesOrKeys()
{
    // no cookies set: the search runs without a Cookie header
    m_site->searchResults = {searchItem("BV1xx411c7mD", "一", "", "1:00")};
    auto found = driveClock(BiliPlugin_c::to().searchType(QStringLiteral("a")), *m_clock);
    QVERIFY(found && *found);
    QVERIFY(!m_http->requestsTo(FakeVideoSite::searchPath).last().hasHeader("Cookie"));
    // without a dated cookie every search asks the main site again
    QVERIFY(driveClock(BiliPlugin_c::to().searchType(QStringLiteral("b")), *m_clock).value());
    // Two searches, two requests to the main page: with no expiry known, cookies are not reused.
    QCOMPARE(m_http->count("/"), 2);

    // the main site down: nothing, and no search request
    m_http->clearRequests();
    // This reply is used up by one request, so later searches get the normal main page again.
    m_http->once("/", FakeReply::html(503, "busy"));
    found = driveClock(BiliPlugin_c::to().searchType(QStringLiteral("c")), *m_clock);
    QVERIFY(found && !*found);
    QCOMPARE(m_http->count(FakeVideoSite::searchPath), 0);

    // no keys: nothing, and no search request
    BiliPlugin_c::resetForTests();
    // The client was reset just before, because the earlier searches had fetched keys that are
    // still valid on this date and would have signed this one.
    m_site->navHasKeys = false;
    found = driveClock(BiliPlugin_c::to().searchType(QStringLiteral("d")), *m_clock);
    QVERIFY(found && !*found);
    QCOMPARE(m_http->count(FakeVideoSite::searchPath), 0);

    // a refused search (code other than 0) gives nothing
    m_site->navHasKeys = true;
    // The HTTP status is fine and the result is an empty list, but the code is not 0. The caller
    // must get nothing, not an empty list of hits.
    m_http->once(FakeVideoSite::searchPath, FakeReply::json(Json::parse(R"({"code":-412,"data":{"result":[]}})")));
    found = driveClock(BiliPlugin_c::to().searchType(QStringLiteral("e")), *m_clock);
    QVERIFY(found && !*found);
}

void BiliPluginTest::videoLookup()
{
    m_site->views.insert("BV1one", Json::parse(R"({"bvid":"BV1one","title":"单P","owner":{"name":"甲"},
        "pic":"https://i0.test/cover1.jpg","play":10,"duration":61,"pubdate":1700000000,
        "pages":[{"page":1,"part":"唯一","duration":61,"first_frame":"https://i0.test/frame.jpg"}]})"));
    // Holds several gaps at once: a play count that is a text, a page without a frame, a season
    // and an episode without a picture, an episode without arc, and a section whose episodes are
    // not a list. None of them may spoil the rest of the record.
    m_site->views.insert("BV1many", Json::parse(R"({"bvid":"BV1many","title":"合集里的","owner":{"name":"乙"},
        "pic":"https://i0.test/cover2.jpg","play":"bad","duration":300,"pubdate":1700000001,
        "pages":[{"page":1,"part":"上","duration":100,"first_frame":"https://i0.test/f1.jpg"},
                 {"page":2,"part":"下","duration":200,"first_frame":""}],
        "ugc_season":{"id":55,"title":"季","cover":"","mid":9,"ep_count":2,"sections":[
            {"episodes":[{"bvid":"BV1e1","title":"第一集","arc":{"pic":"","state":0,"duration":30,"ctime":1600000000},
                          "page":{"part":"第一集P","duration":30,"page":1}},
                         {"bvid":"BV1e2","title":"无arc"}]},
            {"episodes":"not a list"}]}})"));

    const auto one = wait(BiliPlugin_c::to().getBiliVideoInfo(QStringLiteral("BV1one")));
    QVERIFY(one);
    QCOMPARE(one->pages.size(), 1);
    QCOMPARE(one->pages[0].pic.src, QStringLiteral("https://i0.test/cover1.jpg")); // the cover, not the frame
    QCOMPARE(one->duration, qint64(61'000));
    QCOMPARE(one->created_time, qint64(1700000000'000));
    QVERIFY(!one->upSeason);

    const auto many = wait(BiliPlugin_c::to().getBiliVideoInfo(QStringLiteral("BV1many")));
    QVERIFY(many && many->upSeason);
    QCOMPARE(many->playNum, qint64(0));
    QCOMPARE(many->pages[0].pic.src, QStringLiteral("https://i0.test/f1.jpg"));
    // The second page has an empty first_frame and falls back to the cover of the video.
    QCOMPARE(many->pages[1].pic.src, QStringLiteral("https://i0.test/cover2.jpg"));
    QCOMPARE(many->upSeason->id, qint64(55));
    // Two episodes are listed, but the one without arc is left out, and the malformed section adds
    // none.
    QCOMPARE(many->upSeason->videos.size(), 1);
    const BiliVideoInfoEntity_c &ep = many->upSeason->videos[0];
    QCOMPARE(ep.pic.src, QStringLiteral("https://i0.test/cover2.jpg")); // no arc or season picture
    // The episode names no owner, so it takes that of the video it was found through.
    QCOMPARE(ep.own, QStringLiteral("乙"));
    QCOMPARE(ep.pages[0].duration, qint64(30'000));
    QCOMPARE(ep.created_time, qint64(1600000000'000));

    // The rows are the pages of the video in order and then the episodes of the season. A page row
    // is titled by its part and keeps the bvid of the video; an episode row has its own title and
    // bvid.
    const QList<BiliVideoInfoEntity_c> rows = many->getList();
    QStringList titles;
    for (const auto &r : rows)
        titles << r.title + u'/' + r.bvid + u'/' + QString::number(r.pages.value(0).page);
    QCOMPARE(titles, (QStringList{"上/BV1many/1", "下/BV1many/2", "第一集/BV1e1/1"}));
    QCOMPARE(rows[1].pic.src, QStringLiteral("https://i0.test/cover2.jpg"));
    QCOMPARE(rows[1].created_time, many->created_time);

    // an unknown video, and a reply of another status
    QCOMPARE(wait(BiliPlugin_c::to().getBiliVideoInfo(QStringLiteral("BV1none"))), std::nullopt);
    // This video is known to the site and was read above, so the status alone makes the lookup
    // give nothing.
    m_http->once(FakeVideoSite::viewPath, FakeReply::html(412, "no"));
    QCOMPARE(wait(BiliPlugin_c::to().getBiliVideoInfo(QStringLiteral("BV1one"))), std::nullopt);
}

void BiliPluginTest::audioTrackLookup()
{
    m_site->audioInfos.insert("3003", Json::parse(
        R"({"uname":"唱的人","title":"歌","duration":215,"passtime":1600000000,"cover":"https://i0.test/au.jpg"})"));
    // The number is accepted with and without the AU prefix, and both forms must send the bare
    // 3003 as sid, as the two requests below show.
    for (const QString &text : {QStringLiteral("AU3003"), QStringLiteral("3003")}) {
        const auto track = wait(BiliPlugin_c::to().getBiliAudioInfo(text));
        QVERIFY(track);
        QCOMPARE(track->title, QStringLiteral("歌"));
        QCOMPARE(track->passtime, qint64(1600000000'000));
        const SongEntity_c song = BiliSongs::audioSong(QStringLiteral("AU3003"), *track);
        // The site gives seconds: 215 becomes 215'000 ms, and the date is multiplied by 1000 in
        // the same way.
        QCOMPARE(song.info.duration, std::optional<qint64>(215'000));
        QCOMPARE(song.info.created_time, std::optional<qint64>(1600000000'000));
        QVERIFY(song.audio.first().info->addInfos.isEmpty());
    }
    const QList<FakeRequest> asked = m_http->requestsTo(FakeVideoSite::audioInfoPath);
    QCOMPARE(asked[0].query.queryItemValue("sid"), QStringLiteral("3003"));
    QCOMPARE(asked[1].query.queryItemValue("sid"), QStringLiteral("3003"));
}

void BiliPluginTest::accountRecord()
{
    // Captures from the start, so the last check covers the log of the successful call as well as
    // that of the failed one.
    LogCapture log;
    // no bound account: nothing, and no request
    QCOMPARE(wait(BiliPlugin_c::to().getUserInfo()), std::nullopt);
    QCOMPARE(m_http->count(FakeVideoSite::accountPath), 0);

    m_tokens.cookie = QStringLiteral("SESSDATA=sess-7f; bili_jct=jct-1");
    m_site->account = Json::parse(R"({"mid":9527,"uname":"账号名","rank":"正式会员"})");
    const auto info = wait(BiliPlugin_c::to().getUserInfo());
    QVERIFY(info);
    QCOMPARE(info->mid, qint64(9527));
    QCOMPARE(info->rank, QStringLiteral("正式会员"));
    QCOMPARE(m_http->requestsTo(FakeVideoSite::accountPath).last().header("Cookie"),
             QByteArray("SESSDATA=sess-7f; bili_jct=jct-1"));

    // The mid is a text instead of a number. It is not converted: the whole record is given up and
    // one error is logged.
    m_site->account = Json::parse(R"({"mid":"9527","uname":"账号名"})");
    QCOMPARE(wait(BiliPlugin_c::to().getUserInfo()), std::nullopt);
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("Bili getUserInfo 请求数据转换失败")), 1);
    QVERIFY(!log.containsText(QStringLiteral("sess-7f")));
}

void BiliPluginTest::qrPollGivesTokenAndCookies()
{
    LogCapture log;
    const auto code = wait(BiliPlugin_c::to().getLoginQrcode());
    QVERIFY(code);
    QCOMPARE(code->second, QStringLiteral("qr-key-1"));
    QVERIFY(code->first.contains(QLatin1String("qr-key-1")));

    // Of the three cookies the last has no name and is dropped, so two remain. Attributes such as
    // Path are not part of the value.
    m_site->qrPolls = {{0, QStringLiteral("refresh-abc"),
                        {"SESSDATA=sess-9; Path=/; Domain=bilibili.com; HttpOnly", "bili_jct=jct-9; Path=/", "=bad"}}};
    const auto poll = wait(BiliPlugin_c::to().tryLoginQrcode(code->second));
    QVERIFY(poll);
    QCOMPARE(poll->code, qint64(0));
    QCOMPARE(poll->refreshToken, std::optional<QString>("refresh-abc"));
    QCOMPARE(poll->cookies.size(), 2);
    QCOMPARE(poll->cookies[0].value(), QByteArray("sess-9"));
    QCOMPARE(m_http->requestsTo(FakeVideoSite::qrPollPath).last().query.queryItemValue("qrcode_key"),
             QStringLiteral("qr-key-1"));

    // a poll without a token still answers; a malformed one gives nothing
    m_site->qrPolls = {{86101, std::nullopt, {}}};
    QCOMPARE(wait(BiliPlugin_c::to().tryLoginQrcode(QStringLiteral("k")))->refreshToken, std::nullopt);
    // The inner code is a text here, so the poll cannot be read; the outer code 0 does not save
    // it.
    m_http->once(FakeVideoSite::qrPollPath, FakeReply::json(Json::parse(R"({"code":0,"data":{"code":"0"}})")));
    QCOMPARE(wait(BiliPlugin_c::to().tryLoginQrcode(QStringLiteral("k"))), std::nullopt);
    // The session value and the refresh token were both handled above and must not show up in the
    // log.
    QVERIFY(!log.containsText(QStringLiteral("sess-9")));
    QVERIFY(!log.containsText(QStringLiteral("refresh-abc")));
}

// The class with Q_OBJECT is defined in a .cpp, so the output of moc is included at the end;
// without it the meta-object that QTest uses to find the slots would be missing.
WVN_TEST_MAIN(BiliPluginTest)
#include "bili_plugin_test.moc"
