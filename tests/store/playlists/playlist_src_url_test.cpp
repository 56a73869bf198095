// test-label: store
#include "support/test_support.h"
#include "support/wait.h"

#include "fakes/fake_drives.h"
#include "fakes/fake_service.h"
#include "fakes/fake_video_site.h"
#include "manager/bili_ids.h"
#include "manager/net_manager.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "store/playlists/playlist_src_url.h"
#include "store/playlists/playlist_store.h"
#include "support/popup_double.h"

#include <QUrl>

namespace {

// Seconds since the epoch, 2023-11-14T22:13:20Z. ManualClock counts in milliseconds, so
// conversions multiply by 1000, while the deadlines compared below stay in seconds.
constexpr qint64 kNowS = 1700000000;
// "music/" is 6 characters and the padding 67, which makes the 73 the resolver insists on;
// musicCloudWithoutStampIsStaleAtOnce cuts one off to get a refusal.
const QString kMyId = QStringLiteral("music/") + QString(67, u'a'); // the cloud's 73-character names

// Answers for the signed-in accounts without any stored login: a fixed AliDrive authorization, and
// no cookie for the video site.
class Tokens final : public IAccountTokensPort {
public:
    QCoro::Task<std::optional<QString>> getAliDriveAuthorization(bool, std::optional<QString>) override
    {
        co_return QStringLiteral("Bearer ali-token");
    }
    std::optional<QString> biliCookieStr() override { return std::nullopt; }
};

class Drives final : public IPlaylistDrivePort {
public:
    // An empty optional means that no Baidu Pan account is bound. failures() clears it for one
    // row, so init() has to set it again.
    std::optional<QString> token = QStringLiteral("baidu-token");
    QCoro::Task<std::optional<QString>> baiduPanAccessToken() override
    {
        // The member keeps its value, so a second resolution within the same test can read the
        // same token.
        std::optional<QString> copy = token;
        co_return copy;
    }
};

// Builds the source to resolve. The text carries the id; appInfo1 is the drive id for AliDrive and
// a file path for Baidu Pan; the first of addInfos is the page number for the video site.
SongAudioSrc_c src(MySrcType_e kind, const QString &text, std::optional<QString> appInfo1 = {},
                   QStringList addInfos = {})
{
    auto info = std::make_shared<SongAudioSrcInfo_c>(kind);
    info->appInfo1 = std::move(appInfo1);
    info->addInfos = std::move(addInfos);
    return SongAudioSrc_c(text, std::move(info));
}

} // namespace

// Checks how PlaylistStore::mediaSrcToUrl turns a stored source into playable addresses. A test
// loads the fakes with answers, runs the coroutine to its end with wait() and looks at the
// returned pair: the resolved entry, if there is one, and whether the call succeeded. The requests
// counted by FakeService show whether the resolver's cache answered or the network was asked, and
// ManualClock moves time so that deadlines can be hit to the second.
class PlaylistSrcUrlTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around every data row, not just once per function, so no
    // cached address or recorded request reaches the next row.
    void init();
    void cleanup();
    void needsNoResolution_data();
    void needsNoResolution();
    void deadlinesAndReuse_data();
    void deadlinesAndReuse();
    void musicCloudWithoutStampIsStaleAtOnce();
    void dashAudioReversedWithVideo();
    void biliPagesAndIds_data();
    void biliPagesAndIds();
    void wholeFileAnswer();
    void nonWebUrlRefused_data();
    void nonWebUrlRefused();
    void failures_data();
    void failures();

private:
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<FakeVideoSite> m_site;
    std::unique_ptr<FakeDrives> m_drives;
    std::unique_ptr<PlaylistStore> m_store;
    // Unlike the objects above, these two ports live as long as the test object, and others hold
    // plain pointers to them. cleanup() detaches them by dropping the store and clearing the
    // tokens port.
    Tokens m_tokens;
    Drives m_drivePort;
};

void PlaylistSrcUrlTest::init()
{
    // The clock goes in first, so whatever is built after it already reads the fixed time.
    m_clock = std::make_unique<ManualClock>(kNowS * 1000);
    Clock::install(m_clock.get());
    m_service = std::make_unique<FakeService>();
    m_site = std::make_unique<FakeVideoSite>(*m_service);
    m_drives = std::make_unique<FakeDrives>(*m_service);
    // Every outside service is pointed at the one local fake. The FakeService is new for each row,
    // so its address has to be handed over each time.
    for (const char *name : {"WAVENEST_BILI_API_BASE", "WAVENEST_BILI_WWW_BASE", "WAVENEST_ALIDRIVE_BASE",
                             "WAVENEST_BAIDUPAN_BASE"})
        qputenv(name, m_service->baseUrl().toUtf8());
    MyUrl_e::resetToDefaults();
    // Set after the reset, which would otherwise put the default prefix back.
    MyUrl_e::myUrl_prefix = m_service->prefix();
    WvnNetManager_c::resetForTests();
    WvnNetManager_c::setAccountTokensPort(&m_tokens);
    // Waits until the device data is there, so no test begins with this still under way.
    QCoro::waitFor(WvnGlobalUtil_c::initDeviceInfo());
    m_store = std::make_unique<PlaylistStore>();
    // Tokens come by two routes: Baidu Pan's through this port of the store, AliDrive's through
    // the port set on WvnNetManager_c above.
    m_store->ports.drives = &m_drivePort;
    m_drivePort.token = QStringLiteral("baidu-token");
}

void PlaylistSrcUrlTest::cleanup()
{
    // Users go before what they use: the store first, then the ports, then the site and drives,
    // which were built on *m_service, and only then the service.
    m_store.reset();
    WvnNetManager_c::setAccountTokensPort(nullptr);
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    m_drives.reset();
    m_site.reset();
    m_service.reset();
    // Clock was given a bare pointer, so it must let go of the clock before the clock is
    // destroyed.
    Clock::install(nullptr);
    m_clock.reset();
}

void PlaylistSrcUrlTest::needsNoResolution_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("ok");
    // These kinds need no lookup: success without an entry tells the caller that there was nothing
    // to resolve. Disable returns no entry either, but as a failure, so the flag alone tells the
    // two apart.
    for (MySrcType_e k : {MySrcType_e::UrlLink, MySrcType_e::Webdav, MySrcType_e::MyLink, MySrcType_e::MyCos,
                          MySrcType_e::Local, MySrcType_e::LocalCache, MySrcType_e::LocalCacheId, MySrcType_e::Asset,
                          MySrcType_e::Undefined})
        QTest::newRow(qPrintable(MySrcTypeStr_e::name(k))) << int(k) << true;
    QTest::newRow("Disable") << int(MySrcType_e::Disable) << false;
}

void PlaylistSrcUrlTest::needsNoResolution()
{
    QFETCH(int, kind);
    QFETCH(bool, ok);
    const auto [entry, success] = wait(m_store->mediaSrcToUrl(src(MySrcType_e(kind), QStringLiteral("/m/a.flac"))));
    QVERIFY(!entry);
    QCOMPARE(success, ok);
    // Nothing may be cached for such a source, and the request log must be empty for the whole
    // service, not just for one path.
    QVERIFY(m_store->urlResolver().cache().isEmpty());
    QVERIFY(m_service->requests().isEmpty());
}

void PlaylistSrcUrlTest::deadlinesAndReuse_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");   // the request that resolves it
    QTest::addColumn<qint64>("deadline");
    QTest::addColumn<QString>("url");    // the audio's address
    QTest::addColumn<int>("audioKind");

    // With the stamp at 1699999900 the deadline is 1700010700. Counting 3 h from the present would
    // give 1700010800, so the 100 s gap shows which of the two was used.
    const qint64 t = kNowS - 100; // the cloud's stamp lies in the past
    QTest::newRow("music cloud: stamp + 3 h") << int(MySrcType_e::MyId) << "/api/proxy/cloud/download/geturl"
                                              << t + 10800
                                              << QStringLiteral("https://cloud.example.test/f?t=%1").arg(t)
                                              << int(MySrcType_e::MyId);
    // 23:13:20 is one hour after kNowS, so the deadline is 1700003600. The same text is put into
    // the fake's answer in deadlinesAndReuse(); the two must be changed together.
    QTest::newRow("AliDrive: the answer's expiry") << int(MySrcType_e::AliDrive) << FakeDrives::aliDownloadPath
                                                   << QDateTime::fromString("2023-11-14T23:13:20.000Z", Qt::ISODateWithMs)
                                                          .toSecsSinceEpoch()
                                                   << "https://ali.example.test/file?sig=1" << int(MySrcType_e::AliDrive);
    // 8 h are 28800 s. The fake's link ends in ?fid=9, and the expected address shows the resolver
    // adding the access token to it as a further query item.
    QTest::newRow("Baidu Pan: now + 8 h") << int(MySrcType_e::BaiduPan) << FakeDrives::baiduMetasPath
                                          << kNowS + 28800
                                          << "https://d.pcs.example.test/file/1?fid=9&access_token=baidu-token"
                                          << int(MySrcType_e::BaiduPan);
    QTest::newRow("video site: the first stream's deadline") << int(MySrcType_e::Bili) << FakeVideoSite::playUrlPath
                                                              << kNowS + 7200
                                                              << QStringLiteral("https://upos.example.test/a64000.m4s?deadline=%1&os=fake")
                                                                     .arg(kNowS + 7200)
                                                              << int(MySrcType_e::Bili);
    // The timeout of 3600 in the answer is a length of time, not a moment, so the deadline becomes
    // 1700000000 + 3600 = 1700003600.
    QTest::newRow("audio song: now + timeout") << int(MySrcType_e::Bili) << FakeVideoSite::audioUrlPath
                                               << kNowS + 3600 << "https://audio.example.test/au456.m4a"
                                               << int(MySrcType_e::Bili);
}

void PlaylistSrcUrlTest::deadlinesAndReuse()
{
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(qint64, deadline);
    QFETCH(QString, url);
    QFETCH(int, audioKind);

    SongAudioSrc_c asked;
    switch (MySrcType_e(kind)) {
    case MySrcType_e::MyId:
        m_service->on(path, FakeReply::envelope(2000, url.toStdString()));
        asked = src(MySrcType_e::MyId, kMyId);
        break;
    case MySrcType_e::AliDrive:
        m_drives->aliExpiration = QStringLiteral("2023-11-14T23:13:20.000Z");
        asked = src(MySrcType_e::AliDrive, QStringLiteral("file-1"), QStringLiteral("drive-1"));
        break;
    case MySrcType_e::BaiduPan:
        m_drives->baiduLinks.insert(9, QStringLiteral("https://d.pcs.example.test/file/1?fid=9"));
        asked = src(MySrcType_e::BaiduPan, QStringLiteral("9"), QStringLiteral("/music/a.flac"));
        break;
    default:
        // Both rows of the video site have the kind Bili, so the expected request path decides
        // which answer is prepared.
        if (path == QLatin1String(FakeVideoSite::audioUrlPath)) {
            m_site->audioData.insert(456, Json{{"timeout", 3600}, {"size", 5000},
                                               {"cdns", Json::array({url.toStdString()})}});
            asked = src(MySrcType_e::Bili, QStringLiteral("au456"));
        } else {
            // The site is asked in two steps: the video id gives its pages, here page 1 with cid
            // 11, and the cid then gives the streams. Both maps must agree on the 11.
            m_site->pages.insert(QStringLiteral("BV1xx411c7mD"), {{1, 11}});
            m_site->playData.insert(11, FakeVideoSite::dashData({64000}, kNowS + 7200, 200));
            asked = src(MySrcType_e::Bili, QStringLiteral("BV1xx411c7mD"));
        }
    }

    const auto [entry, ok] = wait(m_store->mediaSrcToUrl(asked));
    QVERIFY(ok);
    QVERIFY(entry);
    QCOMPARE(entry->deadline, deadline);
    QCOMPARE(entry->audio.size(), 1);
    QCOMPARE(entry->audio.first().src, url);
    QCOMPARE(int(entry->audio.first().info->type), audioKind);
    // The cache key is the text form of the source asked for, not the resolved address.
    QCOMPARE(m_store->urlResolver().cache().value(asked.toString()).deadline, deadline);
    QCOMPARE(m_service->count(path), 1);

    // 61 s of life left: reused without a request; 60 s: resolved again
    m_clock->advance((deadline - 61 - kNowS) * 1000);
    // For the music cloud row the clock has moved 10639 s, from 1700000000 to 1700010639, which
    // leaves 61 s before 1700010700.
    QVERIFY(wait(m_store->mediaSrcToUrl(asked)).first);
    QCOMPARE(m_service->count(path), 1);
    // One more second reaches the limit itself: an entry is reused only while more than 60 s
    // remain.
    m_clock->advance(1000);
    QVERIFY(wait(m_store->mediaSrcToUrl(asked)).first);
    QCOMPARE(m_service->count(path), 2);
}

void PlaylistSrcUrlTest::musicCloudWithoutStampIsStaleAtOnce()
{
    m_service->on(QStringLiteral("/api/proxy/cloud/download/geturl"),
                  FakeReply::envelope(2000, "https://cloud.example.test/f"));
    const SongAudioSrc_c asked = src(MySrcType_e::MyId, kMyId);
    const auto first = wait(m_store->mediaSrcToUrl(asked));
    QVERIFY(first.first);
    // Without a t in the address the stamp counts as 0, and 0 + 10800 lies in 1970. The address is
    // still returned for use now, but the entry has already expired, so the next call sends a
    // second request.
    QCOMPARE(first.first->deadline, 10800);
    QVERIFY(wait(m_store->mediaSrcToUrl(asked)).first);
    QCOMPARE(m_service->count(QStringLiteral("/api/proxy/cloud/download/geturl")), 2);
    const FakeRequest r = m_service->requestsTo(QStringLiteral("/api/proxy/cloud/download/geturl")).first();
    // Decoded fully, so the comparison holds whether or not the slash in the name was
    // percent-encoded on the way.
    QCOMPARE(r.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), kMyId);

    // a name one character short is refused without a request
    const auto shortName = wait(m_store->mediaSrcToUrl(src(MySrcType_e::MyId, kMyId.left(72))));
    QVERIFY(!shortName.first && !shortName.second);
    QCOMPARE(m_service->count(QStringLiteral("/api/proxy/cloud/download/geturl")), 2);
}

void PlaylistSrcUrlTest::dashAudioReversedWithVideo()
{
    m_site->pages.insert(QStringLiteral("BV1xx411c7mD"), {{1, 11}});
    // best first, as the site sends them: 320k, 132k, 64k (in kbit/s of 1024)
    m_site->playData.insert(11, FakeVideoSite::dashData({327680 + 1024, 132 * 1024, 64 * 1024}, kNowS + 7200, 200));
    const auto [entry, ok] = wait(m_store->mediaSrcToUrl(src(MySrcType_e::Bili, QStringLiteral("BV1xx411c7mD"))));
    QVERIFY(ok && entry);
    QCOMPARE(entry->audio.size(), 3);
    QList<qint64> sizes;
    QList<MyAudioQuality_e> qualities;
    for (const SongAudioSrc_c &a : entry->audio) {
        // Sizes are worked out from bit rate and length: 65536 bit/s * 200 s / 8 = 1638400 bytes
        // for the first.
        sizes << a.info->size;
        qualities << a.info->quality;
        // The fake is given 200 seconds; the source's duration is in milliseconds.
        QCOMPARE(a.info->duration, 200000);
        QVERIFY(a.info->addInfos.isEmpty());
    }
    // The order is turned round, so the lowest rate comes first and the best last. The extra 1024
    // makes the best stream 321 kbit/s, rated SQ, whereas the 312.5 in wholeFileAnswer() is still
    // HQ.
    QVERIFY(entry->audio.first().src.contains(QStringLiteral("a65536.m4s")));
    QVERIFY(entry->audio.last().src.contains(QStringLiteral("a328704.m4s")));
    QCOMPARE(qualities, (QList<MyAudioQuality_e>{MyAudioQuality_e::Standard, MyAudioQuality_e::HQ, MyAudioQuality_e::SQ}));
    // bits per second over 200 s, in bytes
    QCOMPARE(sizes, (QList<qint64>{65536LL * 200 / 8, 135168LL * 200 / 8, 328704LL * 200 / 8}));
    QCOMPARE(entry->video.size(), 1);
    const SongVideoSrcInfo_c &v = *entry->video.first().info;
    QCOMPARE(v.bitrate, std::optional<double>(800000));
    QCOMPARE(v.height, std::optional<double>(720));
    QCOMPARE(v.width, std::optional<double>(1280));
    QCOMPARE(v.fps, std::optional<double>(29.97));
    // 800000 bit/s * 200 s / 8 = 20000000 bytes, the same sum as for the audio.
    QCOMPARE(v.size, std::optional<qint64>(800000LL * 200 / 8));
    const FakeRequest play = m_service->requestsTo(FakeVideoSite::playUrlPath).first();
    QCOMPARE(play.query.queryItemValue(QStringLiteral("cid")), QStringLiteral("11"));
    QCOMPARE(play.query.queryItemValue(QStringLiteral("fnval")), QStringLiteral("80"));
}

void PlaylistSrcUrlTest::biliPagesAndIds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("addInfos");
    QTest::addColumn<qint64>("cid");   // the page asked for; 0: none resolved
    QTest::addColumn<QStringList>("toasts");

    QTest::newRow("first page without a number") << "BV1xx411c7mD" << QStringList() << qint64(11) << QStringList();
    QTest::newRow("page 2") << "BV1xx411c7mD" << QStringList{"2"} << qint64(22) << QStringList();
    // Page numbers count from 1, so "0" falls back to the first page instead of failing as page 3
    // does.
    QTest::newRow("page 0 counts as none") << "BV1xx411c7mD" << QStringList{"0"} << qint64(11) << QStringList();
    QTest::newRow("page 3 missing") << "BV1xx411c7mD" << QStringList{"3"} << qint64(0)
                                    << QStringList{"指定的第3首歌曲不存在"};
    // The fake knows only BV1xx411c7mD, so reaching cid 11 proves both that the number was taken
    // out of the link and that it was converted.
    QTest::newRow("AV number becomes its BV id") << "https://www.bilibili.com/video/av2" << QStringList()
                                                 << qint64(11) << QStringList();
    QTest::newRow("empty text") << "" << QStringList() << qint64(0) << QStringList{"该歌曲的 AV/BV/AU 号为空"};
    QTest::newRow("no id") << "hello" << QStringList() << qint64(0) << QStringList{"该歌曲的 AV/BV/AU 号错误"};
    // The id has a proper form but the fake has no such video, so the failure comes from the
    // lookup and has a different toast from a malformed id.
    QTest::newRow("unknown video") << "BV1zz411c7mD" << QStringList() << qint64(0) << QStringList{"歌曲加载失败"};
}

void PlaylistSrcUrlTest::biliPagesAndIds()
{
    QFETCH(QString, text);
    QFETCH(QStringList, addInfos);
    QFETCH(qint64, cid);
    QFETCH(QStringList, toasts);
    // Has to exist before the call so that the toasts raised during it are recorded.
    ScriptedPopup popup;
    m_site->pages.insert(QStringLiteral("BV1xx411c7mD"), {{1, 11}, {2, 22}});
    m_site->playData.insert(11, FakeVideoSite::dashData({64000}, kNowS + 7200, 100));
    m_site->playData.insert(22, FakeVideoSite::dashData({64000}, kNowS + 7200, 100));
    const auto [entry, ok] = wait(m_store->mediaSrcToUrl(src(MySrcType_e::Bili, text, {}, addInfos)));
    // A cid of 0 marks a row that must fail, with neither an entry nor success.
    QCOMPARE(ok, cid != 0);
    QCOMPARE(bool(entry), cid != 0);
    // Failed rows are left out because first() must not be called on an empty list of requests.
    if (cid)
        QCOMPARE(m_service->requestsTo(FakeVideoSite::playUrlPath).first().query.queryItemValue("cid").toLongLong(),
                 cid);
    QCOMPARE(popup.toasts(), toasts);
}

void PlaylistSrcUrlTest::wholeFileAnswer()
{
    m_site->pages.insert(QStringLiteral("BV1xx411c7mD"), {{1, 11}});
    Json durl = Json::array();
    durl.push_back(Json{{"url", "https://upos.example.test/1.flv?deadline=1700009999"}, {"size", 4000000}});
    // The second part has a deadline long past and no size, to show what is taken from the first
    // part alone and what a missing size turns into.
    durl.push_back(Json{{"url", "https://upos.example.test/2.flv?deadline=1"}});
    m_site->playData.insert(11, Json{{"timelength", 100000}, {"durl", durl}});
    const auto [entry, ok] = wait(m_store->mediaSrcToUrl(src(MySrcType_e::Bili, QStringLiteral("BV1xx411c7mD"))));
    QVERIFY(ok && entry);
    // Taken from the first part as sent, even though that part ends up last in entry->audio and
    // the other one says 1.
    QCOMPARE(entry->deadline, 1700009999);
    QCOMPARE(entry->audio.size(), 2);
    // last first; 4 MB over 100 s is 320000 bit/s, 312.5 kbit/s of 1024: HQ; no size: Standard
    QCOMPARE(entry->audio.at(0).info->size, -1);
    QCOMPARE(entry->audio.at(0).info->quality, MyAudioQuality_e::Standard);
    QCOMPARE(entry->audio.at(1).info->size, 4000000);
    QCOMPARE(entry->audio.at(1).info->quality, MyAudioQuality_e::HQ);
    QCOMPARE(entry->audio.at(1).info->duration, 100000);
    QVERIFY(entry->video.isEmpty());
}

// One case or more for every kind that is resolved over the network. The services answer normally;
// only the scheme of the address they give is wrong, or there is none.
void PlaylistSrcUrlTest::nonWebUrlRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("url");
    QTest::newRow("music cloud: file") << int(MySrcType_e::MyId) << "file:///etc/passwd";
    QTest::newRow("music cloud: javascript") << int(MySrcType_e::MyId) << "javascript:alert(1)";
    QTest::newRow("AliDrive: ftp") << int(MySrcType_e::AliDrive) << "ftp://ali.example.test/x";
    QTest::newRow("Baidu Pan: file") << int(MySrcType_e::BaiduPan) << "file:///home/u/.ssh/id_rsa?x=1";
    QTest::newRow("audio song: a local path") << int(MySrcType_e::Bili) << "/etc/passwd";
}

void PlaylistSrcUrlTest::nonWebUrlRefused()
{
    QFETCH(int, kind);
    QFETCH(QString, url);
    LogCapture logs;
    SongAudioSrc_c asked;
    switch (MySrcType_e(kind)) {
    case MySrcType_e::MyId:
        m_service->on(QStringLiteral("/api/proxy/cloud/download/geturl"), FakeReply::envelope(2000, url.toStdString()));
        asked = src(MySrcType_e::MyId, kMyId);
        break;
    case MySrcType_e::AliDrive:
        m_drives->aliUrl = url;
        asked = src(MySrcType_e::AliDrive, QStringLiteral("f"), QStringLiteral("d"));
        break;
    case MySrcType_e::BaiduPan:
        m_drives->baiduLinks.insert(5, url);
        // No appInfo1 here: the numeric id is enough for Baidu Pan to be asked, unlike AliDrive,
        // which needs its drive id.
        asked = src(MySrcType_e::BaiduPan, QStringLiteral("5"));
        break;
    default:
        m_site->audioData.insert(7, Json{{"timeout", 100}, {"cdns", Json::array({url.toStdString()})}});
        asked = src(MySrcType_e::Bili, QStringLiteral("au7"));
    }
    const auto [entry, ok] = wait(m_store->mediaSrcToUrl(asked));
    // nothing of the refused address is played
    QVERIFY(!entry || entry->audio.isEmpty());
    // Either outcome is accepted, no entry or an entry without audio, but the flag has to agree
    // with whether an entry came back.
    QCOMPARE(ok, bool(entry));
    QVERIFY(logs.containsText(QStringLiteral("refused a play address that is not http(s)")));
    // The warning must leave the address out. A search for part of the text also catches a Baidu
    // Pan link logged with its token added at the end.
    QVERIFY(!logs.containsText(url));
}

void PlaylistSrcUrlTest::failures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("appInfo1");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<int>("requests");
    // An empty appInfo1 column is passed on as no value at all, which is how a missing drive id
    // looks.
    QTest::newRow("AliDrive without drive id") << int(MySrcType_e::AliDrive) << "f" << "" << true << 0;
    QTest::newRow("Baidu Pan id not a number") << int(MySrcType_e::BaiduPan) << "x9" << "" << true << 0;
    QTest::newRow("Baidu Pan not bound") << int(MySrcType_e::BaiduPan) << "9" << "" << false << 0;
    // That file 10 does not exist is known only after asking, hence one request. The rows above
    // fail on what is at hand, before anything is sent.
    QTest::newRow("Baidu Pan unknown file") << int(MySrcType_e::BaiduPan) << "10" << "" << true << 1;
}

void PlaylistSrcUrlTest::failures()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, appInfo1);
    QFETCH(bool, bound);
    QFETCH(int, requests);
    ScriptedPopup popup;
    if (!bound)
        m_drivePort.token.reset();
    const auto [entry, ok] = wait(m_store->mediaSrcToUrl(
        src(MySrcType_e(kind), text, appInfo1.isEmpty() ? std::nullopt : std::optional<QString>(appInfo1))));
    QVERIFY(!entry && !ok);
    // Counts all requests since init(), so the set-up must not send any to the fake service
    // either.
    QCOMPARE(int(m_service->requests().size()), requests);
    // Drive failures stay silent, while the video site's failures in biliPagesAndIds() each raise
    // a toast.
    QVERIFY(popup.toasts().isEmpty());
}

// The .moc file is included below because the Q_OBJECT class is declared in a .cpp file; without
// it the class's meta-object code would be missing at link time.
WVN_TEST_MAIN(PlaylistSrcUrlTest)
#include "playlist_src_url_test.moc"
