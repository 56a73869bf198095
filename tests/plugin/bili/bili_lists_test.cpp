// test-label: video
// The uploader and favourites listings: paging, pacing on the program's clock, the
// stop callback and the ends of a listing.
#include "fakes/fake_video_site.h"
#include "manager/net_manager.h"
#include "plugin/bili/bili_plugin.h"
#include "quillon/util/random.h"
#include "support/clock_drive.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QDateTime>
#include <QTest>

namespace {

// Checks the listing calls of BiliPlugin_c against a fake video site. A test fills m_site with the
// JSON built by media() or archives(), starts a listing and lets driveClock() run it on the manual
// clock, then compares the entries, their order and the number of requests. init() joins the
// clock, the fake service, the site and this token port to the program's shared objects, and
// cleanup() must undo that before they are destroyed. driveClock() wraps the listing's own
// optional in another, so tests look at both: an empty inner one means the listing gave nothing,
// which differs from an empty list.
class ListTokens final : public IAccountTokensPort {
public:
    // The co_return makes this a coroutine that ends at once without a value; the listings here
    // rely on the cookie below instead.
    QCoro::Task<std::optional<QString>> getAliDriveAuthorization(bool, std::optional<QString>) override { co_return std::nullopt; }
    // The tests look for exactly this text in the Cookie header of the requests.
    std::optional<QString> biliCookieStr() override { return QStringLiteral("SESSDATA=list-sess"); }
};

// Builds n favourites numbered from 1, with a distinct id, title and uploader each, so that a
// lost, doubled or swapped entry shows. Durations are in seconds, as 100 + i: the second entry has
// 102, which the listing must turn into 102000 milliseconds.
QList<Json> media(int n)
{
    QList<Json> out;
    for (int i = 1; i <= n; ++i) {
        Json j = Json::object();
        j["bvid"] = "BV1fav" + std::to_string(i);
        j["title"] = "收藏" + std::to_string(i);
        j["cover"] = "https://i0.test/" + std::to_string(i) + ".jpg";
        j["duration"] = 100 + i;
        j["upper"] = Json{{"name", "UP" + std::to_string(i)}};
        j["page"] = 1;
        // Only the second entry has a value other than 0, so a test that reads 9 there knows it
        // was taken from the right entry.
        j["attr"] = i == 2 ? 9 : 0;
        out << j;
    }
    return out;
}

// Builds n videos numbered from 1. The key names the field that holds the time, since the uploader
// listing reads "created" while the season and series tests keep "ctime".
QList<Json> archives(int n, const char *key = "ctime")
{
    QList<Json> out;
    for (int i = 1; i <= n; ++i) {
        Json j = Json::object();
        j["bvid"] = "BV1arc" + std::to_string(i);
        j["title"] = "视频" + std::to_string(i);
        j["pic"] = "https://i0.test/a" + std::to_string(i) + ".jpg";
        j[key] = 1600000000 + i;
        j["author"] = "作者";
        j["duration"] = 60;
        out << j;
    }
    return out;
}

// Keeps order and duplicates as they are, so callers can check for both.
QStringList bvids(const QList<BiliVideoInfoEntity_c> &list)
{
    QStringList out;
    for (const auto &v : list)
        out << v.bvid;
    return out;
}

} // namespace

class BiliListsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void favouritesPageByTwenty_data();
    void favouritesPageByTwenty();
    void favouriteFolders();
    void uploaderVideosCapAndStop_data();
    void uploaderVideosCapAndStop();
    void uploaderFolders_data();
    void uploaderFolders();
    void seasonAndSeriesEnds_data();
    void seasonAndSeriesEnds();
    void pagesThatRepeatOrShift_data();
    void pagesThatRepeatOrShift();

private:
    // One test object serves all the slots, so these are held by pointer and built anew by init()
    // for every data row.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<FakeVideoSite> m_site;
    std::unique_ptr<NoNetTimeouts> m_noTimeouts;
    // A plain member, because init() hands out its address and it has to outlive each use.
    ListTokens m_tokens;
};

// The site is built on the fake service, so the service comes first. The plugin and the network
// manager are reset as they are shared by the whole program and could carry state over from the
// row before. The clock starts at a fixed moment and the random source has a fixed seed, so that a
// run can be repeated.
void BiliListsTest::init()
{
    m_noTimeouts = std::make_unique<NoNetTimeouts>();
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 0)).toMSecsSinceEpoch());
    m_http = std::make_unique<FakeService>();
    m_site = std::make_unique<FakeVideoSite>(*m_http);
    m_site->pointBasesHere();
    WvnNetManager_c::resetForTests();
    WvnNetManager_c::setAccountTokensPort(&m_tokens);
    BiliPlugin_c::resetForTests();
    MyPopup::get().resetForTests();
    MyRandom::get().seed(11);
}

// Goes the other way round: the shared objects let go of the fakes first, then the site goes
// before the service it refers to. The clock is uninstalled before it is destroyed, as the program
// would otherwise be left with a pointer to a dead object.
void BiliListsTest::cleanup()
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

// With 20 entries a page, 41 entries take 20 + 20 + 1, which is 3 requests.
void BiliListsTest::favouritesPageByTwenty_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("mediaCount");
    QTest::addColumn<QList<qint64>>("failing");
    QTest::addColumn<int>("stopAfter");  // pages, 0: never
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("got");
    QTest::addColumn<QStringList>("toasts");
    QTest::newRow("41 entries: 3 pages") << 41 << 41 << QList<qint64>{} << 0 << 3 << 41 << QStringList();
    QTest::newRow("an empty folder: no page") << 0 << 0 << QList<qint64>{} << 0 << 0 << 0 << QStringList();
    // The second page is lost but the listing goes on: 20 + 1 = 21 entries, still from 3 requests,
    // with one toast.
    QTest::newRow("a failed page is followed by the next")
        << 41 << 41 << QList<qint64>{2} << 0 << 3 << 21 << QStringList{"拉取失败"};
    QTest::newRow("the callback stops it") << 41 << 41 << QList<qint64>{} << 1 << 1 << 20 << QStringList();
    // The count promises 100000 entries but the site has 20. The second page comes back empty and
    // ends the listing, in place of 5000 requests.
    QTest::newRow("a count the site has no entries for ends at the empty page")
        << 20 << 100000 << QList<qint64>{} << 0 << 2 << 20 << QStringList();
}

void BiliListsTest::favouritesPageByTwenty()
{
    QFETCH(int, entries);
    QFETCH(int, mediaCount);
    QFETCH(QList<qint64>, failing);
    QFETCH(int, stopAfter);
    QFETCH(int, requests);
    QFETCH(int, got);
    QFETCH(QStringList, toasts);
    ScriptedPopup popup;
    m_site->starMedias = media(entries);
    for (qint64 p : failing)
        m_site->failStarPages.insert(p);
    BiliStarFolderEntity_c folder;
    folder.id = 77;
    folder.mediaCount = mediaCount;
    QList<int> seen;
    // The pace is measured on the program's clock and not in real time: 3 requests must move it on
    // by at least 1500 milliseconds.
    const qint64 began = m_clock->monotonicMs();
    const auto list = driveClock(BiliPlugin_c::to().getBiliStarlistVideo(folder,
        [&seen, stopAfter](const QList<BiliVideoInfoEntity_c> &soFar) {
            // The callback gets everything gathered so far, not just the new page. Its calls are
            // what counts pages here: with stopAfter 1 the first call already returns false, and
            // no second request may follow.
            seen << int(soFar.size());
            return stopAfter == 0 || seen.size() < stopAfter;
        }), *m_clock);
    QVERIFY(list && *list);
    QCOMPARE(int((*list)->size()), got);
    QCOMPARE(m_http->count(FakeVideoSite::favListPath), requests);
    QCOMPARE(seen.size(), requests); // after every page, failed or not
    // the network client adds its own words for a failed status; the listing says "拉取失败"
    QCOMPARE(popup.toasts().filter(QStringLiteral("拉取失败")), toasts);
    // each page takes at least its half second on the program's clock
    QVERIFY(m_clock->monotonicMs() - began >= 500 * requests);
    if (requests > 0) {
        const FakeRequest first = m_http->requestsTo(FakeVideoSite::favListPath).first();
        QCOMPARE(first.query.queryItemValue("media_id"), QStringLiteral("77"));
        QCOMPARE(first.query.queryItemValue("ps"), QStringLiteral("20"));
        QCOMPARE(first.header("Cookie"), QByteArray("SESSDATA=list-sess"));
    }
    // The second entry is the one with a special attr, and it exists only when more than one came
    // back.
    if (got > 1) {
        const BiliVideoInfoEntity_c &second = (*list)->at(1);
        QCOMPARE(second.attr, qint64(9));
        QCOMPARE(second.duration, qint64(102'000));
        QCOMPARE(second.own, QStringLiteral("UP2"));
        // A favourite is given one page of its own, which takes over the video's title and
        // duration.
        QCOMPARE(second.pages.size(), 1);
        QCOMPARE(second.pages[0].part, second.title);
        QCOMPARE(second.pages[0].duration, second.duration);
    }
}

void BiliListsTest::favouriteFolders()
{
    // The answer says 2 but lists 3 folders, and the listing keeps to the count. The second folder
    // has no media_count and must come out as 0, without failing the others.
    m_site->starFolders.insert("42", Json::parse(R"({"count":2,"list":[
        {"id":1,"media_count":5,"title":"默认收藏夹"},{"id":2,"title":"无数量"},{"id":3,"title":"超出 count"}]})"));
    m_site->starFolderInfos.insert("2", Json::parse(R"({"id":2,"media_count":41,"title":"夹","intro":"简介"})"));
    const auto folders = wait(BiliPlugin_c::to().getBiliUserStarListInfo(QStringLiteral("42")));
    QVERIFY(folders);
    QCOMPARE(folders->size(), 2);
    QCOMPARE(folders->at(1).mediaCount, qint64(0));
    QCOMPARE(m_http->requestsTo(FakeVideoSite::favFoldersPath).first().header("Origin"),
             m_http->baseUrl().toUtf8()); // the Space set, on the space site's address
    const auto info = wait(BiliPlugin_c::to().getBiliStarListInfo(QStringLiteral("2")));
    QVERIFY(info);
    QCOMPARE(info->intro, QStringLiteral("简介"));
    // No folder was set up under this id, so the result is empty and not a folder with blank
    // fields.
    QCOMPARE(wait(BiliPlugin_c::to().getBiliStarListInfo(QStringLiteral("404"))), std::nullopt);
    // A folder without an id gives nothing at all, unlike the row above with an id and a count of
    // 0, which gives an empty list.
    BiliStarFolderEntity_c none;
    QCOMPARE(wait(BiliPlugin_c::to().getBiliStarlistVideo(none, {})), std::nullopt);
}

// The pages hold 30 videos, and the test asks for at most 15 of them: 15 * 30 = 450, so 50 of the
// 500 videos are left out.
void BiliListsTest::uploaderVideosCapAndStop_data()
{
    QTest::addColumn<int>("videos");
    QTest::addColumn<int>("reported");  // the count the site reports; -1: the real one
    QTest::addColumn<int>("stopAfter"); // pages, 0: never
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("got");
    QTest::newRow("more than 450: 15 pages of 30") << 500 << -1 << 0 << 15 << 450;
    QTest::newRow("the callback stops after the first page") << 100 << -1 << 1 << 1 << 30;
    QTest::newRow("the count reached") << 61 << -1 << 0 << 3 << 61;
    // The second page has a single video, but a short page alone does not end the listing while
    // the count says 200; the empty third page does.
    QTest::newRow("an empty page short of the count ends it") << 31 << 200 << 0 << 3 << 31;
}

void BiliListsTest::uploaderVideosCapAndStop()
{
    QFETCH(int, videos);
    QFETCH(int, reported);
    QFETCH(int, stopAfter);
    QFETCH(int, requests);
    QFETCH(int, got);
    // The uploader listing takes its time from "created", so the default field name would leave
    // created_time without its value.
    m_site->upVideos = archives(videos, "created");
    if (reported >= 0)
        m_site->upVideoCount = reported;
    int pages = 0;
    const auto list = driveClock(BiliPlugin_c::to().getBiliUpCreatedVideos(9, 15,
        [&pages, stopAfter](const QList<BiliVideoInfoEntity_c> &) {
            ++pages;
            return stopAfter == 0 || pages < stopAfter;
        }), *m_clock, 250);
    QVERIFY(list && *list);
    QCOMPARE(int((*list)->size()), got);
    QCOMPARE(m_http->count(FakeVideoSite::upVideosPath), requests);
    // The fake counts the requests whose signature it does not accept; none may be among them.
    QCOMPARE(m_site->refusedSignatures, 0);
    const BiliVideoInfoEntity_c &first = (*list)->first();
    QCOMPARE(first.own, QStringLiteral("作者"));
    // The site gives seconds and the entity holds milliseconds: 1600000001 becomes 1600000001000.
    QCOMPARE(first.created_time, qint64(1600000001'000));
    // value(0) gives a default page when the list is empty, so a missing page fails the comparison
    // instead of ending the program.
    QCOMPARE(first.pages.value(0).page, qint64(1));
    const FakeRequest r = m_http->requestsTo(FakeVideoSite::upVideosPath).first();
    QCOMPARE(r.header("Cookie"), QByteArray("SESSDATA=list-sess"));
    // the fixed values the site's page sends go out encoded once more
    QVERIFY(r.target.contains(QLatin1String("dm_img_str=V2ViR0wgMS4wIChPcGVuR0wgRVMgMi4wIENocm9taXVtKQ&")));
    // "%25" is an encoded "%", so "%257B" is a "{" encoded twice. The raw target is searched
    // because a parsed query could already have undone one of the layers.
    QVERIFY(r.target.contains(QLatin1String("dm_img_inter=%257B%2522ds%2522")));
}

// The total covers series and seasons together: 15 + 10 = 25 folders, spread over two pages.
void BiliListsTest::uploaderFolders_data()
{
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("seasons");
    QTest::addColumn<int>("reported"); // -1: the real total
    QTest::addColumn<qint64>("mid");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("kinds"); // "r" series, "s" season, in order; "-" for nothing
    QTest::newRow("series before seasons, over two pages") << 15 << 10 << -1 << qint64(9) << 2
                                                           << QString(15, u'r') + QString(10, u's');
    // A total of 0 still costs one request and gives an empty list, whereas the user id below 0
    // gives nothing and sends no request.
    QTest::newRow("a total of 0: empty") << 0 << 0 << 0 << qint64(9) << 1 << QString();
    // All 3 folders come with the first page; the second adds none, and that ends the listing
    // although 50 were announced.
    QTest::newRow("a total the pages never reach") << 3 << 0 << 50 << qint64(9) << 2 << "rrr";
    QTest::newRow("a user id below 0: nothing") << 1 << 1 << -1 << qint64(-1) << 0 << "-";
}

void BiliListsTest::uploaderFolders()
{
    QFETCH(int, series);
    QFETCH(int, seasons);
    QFETCH(int, reported);
    QFETCH(qint64, mid);
    QFETCH(int, requests);
    QFETCH(QString, kinds);
    // Series are numbered from 100 and seasons from 200, so an id shows which kind an entry was
    // made from.
    for (int i = 0; i < series; ++i)
        m_site->upSeries << Json{{"series_id", 100 + i}, {"mid", 9}, {"total", 3}, {"name", "系列"}};
    for (int i = 0; i < seasons; ++i)
        m_site->upSeasons << Json{{"season_id", 200 + i}, {"mid", 9}, {"total", 4}, {"name", "合集"},
                                  {"cover", "https://i0.test/s.jpg"}};
    if (reported >= 0)
        m_site->upFolderTotal = reported;
    const auto list = driveClock(BiliPlugin_c::to().getBiliUpFolderlist(mid), *m_clock);
    QVERIFY(list);
    QCOMPARE(m_http->count(FakeVideoSite::upFoldersPath), requests);
    if (kinds == u"-") {
        QVERIFY(!*list);
        return;
    }
    QVERIFY(*list);
    QString got;
    for (const BiliUpFolderEntity_c &f : **list)
        got += f.type == BiliUpFolderType_e::Series ? u'r' : u's';
    QCOMPARE(got, kinds);
    // Seasons follow the series, so with 10 of them the last entry is a season with id 209. Only
    // seasons were given a cover above, so the cover is checked here alone.
    if (seasons > 0) {
        QCOMPARE((*list)->last().id, qint64(200 + seasons - 1));
        QCOMPARE((*list)->last().cover.info->type, MySrcType_e::Bili);
    }
}

// 70 videos come as 30 + 30 + 10. A failure on the first page gives nothing, while one on the
// third keeps the 60 already gathered, so a caller can't tell a cut listing from a full one by the
// result alone.
void BiliListsTest::seasonAndSeriesEnds_data()
{
    QTest::addColumn<bool>("season");
    QTest::addColumn<int>("videos");
    QTest::addColumn<QList<qint64>>("failing");
    QTest::addColumn<int>("got"); // -1: nothing
    QTest::newRow("season: all of 70 in 3 pages") << true << 70 << QList<qint64>{} << 70;
    QTest::newRow("season: the first request fails") << true << 70 << QList<qint64>{1} << -1;
    QTest::newRow("season: the third request fails") << true << 70 << QList<qint64>{3} << 60;
    QTest::newRow("series: the third request fails") << false << 70 << QList<qint64>{3} << 60;
}

void BiliListsTest::seasonAndSeriesEnds()
{
    QFETCH(bool, season);
    QFETCH(int, videos);
    QFETCH(QList<qint64>, failing);
    QFETCH(int, got);
    m_site->archives = archives(videos);
    for (qint64 p : failing)
        m_site->failArchivePages.insert(p);
    BiliUpInfoEntity_c up;
    up.mid = 9;
    up.name = QStringLiteral("UP 名");
    // Both calls return the same task type, so the rest of the test serves both listings. The task
    // is moved into driveClock() below because it can't be copied.
    auto task = season ? BiliPlugin_c::to().getBiliUpFolderSeasonVideoContent(up, 55)
                       : BiliPlugin_c::to().getBiliUpFolderSeriesVodeoContent(up, 66);
    const auto list = driveClock(std::move(task), *m_clock);
    QVERIFY(list);
    QCOMPARE(m_site->refusedSignatures, 0);
    if (got < 0) {
        QVERIFY(!*list);
        return;
    }
    QVERIFY(*list);
    QCOMPARE(int((*list)->size()), got);
    // The name comes from the uploader passed in; the "author" that archives() writes is a
    // different one, so a mix-up would show.
    QCOMPARE((*list)->first().own, up.name);
    QCOMPARE((*list)->first().duration, qint64(60'000));
    // Unlike a favourite, the page made for these videos does not take over the video's duration.
    QCOMPARE((*list)->first().pages.value(0).duration, qint64(0));
    QCOMPARE(bvids(**list).mid(0, 2), (QStringList{"BV1arc1", "BV1arc2"}));
    const FakeRequest r = m_http->requestsTo(season ? FakeVideoSite::seasonPath : FakeVideoSite::seriesPath).first();
    QCOMPARE(r.query.queryItemValue(season ? "season_id" : "series_id"), season ? QStringLiteral("55")
                                                                                   : QStringLiteral("66"));
}

void BiliListsTest::pagesThatRepeatOrShift_data()
{
    QTest::addColumn<QString>("listing");  // "favourites", "season", "series", "uploader"
    QTest::addColumn<bool>("shift");       // a new entry comes first between page 1 and 2
    QTest::addColumn<int>("requests");     // at most
    // Two rows for each listing, one per way in which a site's pages can mislead it.
    for (const char *listing : {"favourites", "season", "series", "uploader"}) {
        QTest::addRow("%s: full pages past a count it never reaches", listing) << QString::fromLatin1(listing) << false
                                                                               << 4;
        QTest::addRow("%s: the list shifts between two pages", listing) << QString::fromLatin1(listing) << true << 4;
    }
}

// A site that keeps answering full pages short of an endless count ends once a page
// adds nothing; a page that shifted between two requests gives no video twice.
void BiliListsTest::pagesThatRepeatOrShift()
{
    QFETCH(QString, listing);
    QFETCH(bool, shift);
    QFETCH(int, requests);
    constexpr qint64 endless = std::numeric_limits<qint64>::max();
    // The sizes are chosen so that three pages hold all the entries: 20 + 20 + 10 favourites, 30 +
    // 30 + 15 uploader videos, 30 + 30 + 10 of a season or series. A fourth request may find that
    // nothing new comes, which gives the limit of 4.
    const int entries = listing == u"uploader" ? 75 : listing == u"favourites" ? 50 : 70;
    QList<Json> *list = nullptr;
    QString path;
    if (listing == u"favourites") {
        m_site->starMedias = media(entries);
        list = &m_site->starMedias;
        path = QString::fromLatin1(FakeVideoSite::favListPath);
    } else if (listing == u"uploader") {
        m_site->upVideos = archives(entries, "created");
        m_site->upVideoCount = endless;
        list = &m_site->upVideos;
        path = QString::fromLatin1(FakeVideoSite::upVideosPath);
    } else {
        m_site->archives = archives(entries);
        m_site->archivesTotal = endless;
        list = &m_site->archives;
        path = QString::fromLatin1(listing == u"season" ? FakeVideoSite::seasonPath : FakeVideoSite::seriesPath);
    }
    if (shift) {
        // The new entry goes in just before page 2 is answered and moves the others back by one.
        // With pages of 20, positions 21 to 40 then hold the old entries 20 to 39, so number 20
        // arrives a second time and must be dropped. The new one sits on page 1, which has already
        // been read, and is not seen.
        m_site->beforePage = [list](const QString &, qint64 page) {
            // The "new" mark keeps the entry from being put in twice, should page 2 be asked for
            // again.
            if (page == 2 && !list->isEmpty() && !list->first().contains("new")) {
                Json fresh = list->first();
                fresh["bvid"] = "BV1newest";
                fresh["new"] = true;
                list->prepend(fresh);
            }
        };
    } else {
        m_site->pagesRepeat = true;
    }
    BiliUpInfoEntity_c up;
    up.mid = 9;
    up.name = QStringLiteral("UP 名");
    // Declared with its full type because each branch below assigns it from a different listing.
    std::optional<std::optional<QList<BiliVideoInfoEntity_c>>> got;
    if (listing == u"favourites") {
        BiliStarFolderEntity_c folder;
        folder.id = 77;
        // For favourites the count comes from the folder the caller passes; for the other listings
        // it comes from the site and was set above.
        folder.mediaCount = shift ? entries : endless;
        got = driveClock(BiliPlugin_c::to().getBiliStarlistVideo(folder, {}), *m_clock, 250);
    } else if (listing == u"uploader") {
        got = driveClock(BiliPlugin_c::to().getBiliUpCreatedVideos(9, 15, {}), *m_clock, 250);
    } else if (listing == u"season") {
        got = driveClock(BiliPlugin_c::to().getBiliUpFolderSeasonVideoContent(up, 55), *m_clock, 250);
    } else {
        got = driveClock(BiliPlugin_c::to().getBiliUpFolderSeriesVodeoContent(up, 66), *m_clock, 250);
    }
    QVERIFY(got && *got);
    const QStringList ids = bvids(**got);
    // A set drops duplicates, so equal sizes mean that no id came twice. The next check makes sure
    // that dropping them has cost no entry.
    QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
    QCOMPARE(int(ids.size()), entries);
    QVERIFY(!ids.contains(QStringLiteral("BV1newest")));
    // An upper limit and not an exact number, as a listing may also end earlier, for instance when
    // the count is reached.
    QVERIFY2(m_http->count(path) <= requests, qPrintable(QString::number(m_http->count(path))));
}

WVN_TEST_MAIN(BiliListsTest)
#include "bili_lists_test.moc"
