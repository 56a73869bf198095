// test-label: player
// test-timeout: 120
#include "fakes/fake_service.h"
#include "manager/net_manager.h"
#include "manager/source_resolver.h"
#include "quillon/util/url.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QTemporaryDir>

// The road from a source to the engine, without the engine: which way each kind
// opens, the address and headers it is given, and the playlist store asked once.

namespace {

// Runs SourceResolver against a local fake service and checks what it hands the engine: the way a
// kind opens, the address, the headers and how often the ports are asked. The account ports are
// global to WvnNetManager_c and registered once, while the fake, the database contents and m_ports
// are renewed around each test function and each data row. The two table tests write "@" for the
// fake's address and fill it in at run time. The last two tests go through resolve() and count the
// questions that reach the playlist store and the WebDAV port.
SongAudioSrc_c audio(MySrcType_e kind, const QString &text)
{
    return SongAudioSrc_c(text, SongAudioSrcInfo_c(kind));
}

// Gives the same "Bearer t" for any arguments, so a row can tell exactly whether the account's
// authorization was attached.
class Tokens : public IAccountTokensPort {
public:
    QCoro::Task<std::optional<QString>> getAliDriveAuthorization(bool, std::optional<QString>) override { co_return QStringLiteral("Bearer t"); }
    std::optional<QString> biliCookieStr() override { return std::nullopt; }
};

// One connection at the fake's "/dav" with Basic credentials; "gone" names none.
class Webdav : public IWebdavClientsPort {
public:
    QString base;
    // Counts refused questions too, as it is raised before the check on the source. init() sets it
    // back to zero.
    int asked = 0;
    QCoro::Task<std::optional<Client>> getClient(WebdavSrc_c source, bool) override
    {
        ++asked;
        // The refusal hangs on source.src alone. The rows that expect no client end in 9 after the
        // JSON, and the path inside the JSON plays no part.
        if (source.src == u"9")
            co_return std::nullopt;
        Client c;
        c.base = base;
        c.auth = Auth::Basic;
        c.username = QStringLiteral("u");
        c.password = QStringLiteral("p");
        co_return c;
    }
};

// A playlist store that resolves the service's kinds to a stream of the fake.
struct ResolvingPlaylist : FakePlaylistPort {
    QString streamUrl;
    QString videoUrl;
    QCoro::Task<Resolved> mediaSrcToUrl(SongAudioSrc_c source) override
    {
        // Noted before answering, so the length of the list is the number of questions asked since
        // it was last cleared.
        resolvedTexts << source.src;
        SongSrcCacheValue_c value;
        // The audio comes back as a plain link whatever kind was asked, so it opens without a
        // second resolution.
        value.audio = {SongAudioSrc_c(streamUrl, SongAudioSrcInfo_c(MySrcType_e::UrlLink))};
        // Only a Bili source gets a video as well. The info must be set here, which audio() sees
        // to.
        if (source.info->type == MySrcType_e::Bili) {
            SongVideoSrcInfo_c v(MySrcType_e::Bili);
            v.bitrate = 1000;
            value.video = {SongVideoSrc_c(videoUrl, v)};
        }
        co_return Resolved{value, true};
    }
};

// Gives "-" both when there are no headers and when the name is absent, so a missing header shows
// up as a failed comparison instead of an access to an empty optional.
QString header(const std::optional<MyHeaders> &headers, const QString &name)
{
    if (!headers)
        return QStringLiteral("-");
    return headers->value(name).value_or(QStringLiteral("-"));
}

} // namespace

// Qt Test calls the private slots by name: initTestCase and cleanupTestCase once, init and cleanup
// around each test and each data row, and a _data slot ahead of the rows it supplies.
class SourceResolverTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void openingTable();
    void mediaByKind_data();
    void mediaByKind();
    void pathAndHeaders_data();
    void pathAndHeaders();
    void playlistAskedOnce();
    void playAfterLoadCompleteFetchesFirst();

private:
    std::unique_ptr<FakeService> m_fake;
    Tokens m_tokens;
    Webdav m_webdav;
    WvnPlayerPorts m_ports;
};

void SourceResolverTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
    // The ports are handed over as plain pointers to members of this object, so cleanupTestCase()
    // has to take them back before the object goes.
    WvnNetManager_c::setAccountTokensPort(&m_tokens);
    WvnNetManager_c::setWebdavClientsPort(&m_webdav);
}

void SourceResolverTest::init()
{
    // Empties what an earlier test stored, such as the cache entry made by playlistAskedOnce, so
    // that the order of the tests does not matter.
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    m_fake = std::make_unique<FakeService>();
    m_fake->on("/song.wav", FakeReply::bytes("RIFF", "audio/wav"));
    m_fake->on("/pan", FakeReply::redirect(m_fake->url("/song.wav")));
    // Read again after the new fake is made, since the old one's address went with it.
    m_webdav.base = m_fake->url("/dav");
    m_webdav.asked = 0;
    // Drops the pointers to playlist and src that playlistAskedOnce leaves here. Both are locals
    // of that function and are gone by now.
    m_ports = WvnPlayerPorts();
}

void SourceResolverTest::cleanup()
{
    m_fake.reset();
}

void SourceResolverTest::cleanupTestCase()
{
    WvnNetManager_c::setAccountTokensPort(nullptr);
    WvnNetManager_c::setWebdavClientsPort(nullptr);
    WvnDataBase::closeForTests();
}

// The kinds of each way, as the table says them.
void SourceResolverTest::openingTable()
{
    using K = MySrcType_e;
    using W = WvnOpenWay_e;
    const QList<QPair<K, W>> ways{{K::Bili, W::Stream},      {K::UrlLink, W::Stream},      {K::AliDrive, W::Stream},
                                  {K::BaiduPan, W::Stream},  {K::Webdav, W::Stream},       {K::MyLink, W::Stream},
                                  {K::MyId, W::Stream},      {K::MyCos, W::Stream},        {K::Local, W::File},
                                  {K::LocalCache, W::CachedFile}, {K::LocalCacheId, W::CachedFile},
                                  {K::Asset, W::AssetDataUri}, {K::Disable, W::None},      {K::Undefined, W::Stream}};
    for (const auto &[kind, way] : ways)
        QCOMPARE(int(SourceResolver::openingOf(kind).way), int(way));
    // the play-URL resolution is the playlist store's for these alone
    QStringList resolved;
    // Walks the table in its written order, so the expected names follow that order too. Moving a
    // row of ways can mean moving a name below.
    for (const auto &[kind, way] : ways)
        if (SourceResolver::openingOf(kind).serviceResolution)
            resolved << MySrcTypeStr_e::name(kind);
    QCOMPARE(resolved, (QStringList{"Bili", "AliDrive", "BaiduPan", "MyId"}));
    // This only says that the kind can be fetched first. The request must ask for it as well, as
    // playAfterLoadCompleteFetchesFirst shows.
    QVERIFY(SourceResolver::openingOf(K::Webdav).downloadFirst);
    QVERIFY(SourceResolver::openingOf(K::Asset).isLocal());
    QVERIFY(!SourceResolver::openingOf(K::Undefined).isLocal());
}

void SourceResolverTest::mediaByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");   // "@" stands for the fake's address
    QTest::addColumn<QString>("uri");    // "@" likewise; "-" for nothing to open; "data" for a data URI
    QTest::addColumn<QString>("header"); // "name=value" the engine sends; "name=" for a header that is absent
    QTest::addColumn<bool>("cacheable");
    using K = MySrcType_e;
    // The space, the "#" and the non-ASCII letters are there to be encoded: a bare "#" would begin
    // a fragment and cut the name, so it must arrive as %23. The test makes no such file, as only
    // the address is compared.
    const QString file = QStringLiteral("/tmp/晴天 #1.wav");
    QTest::newRow("link: none of its own") << int(K::UrlLink) << "@/song.wav" << "@/song.wav" << "Referer=" << true;
    QTest::newRow("a link is made a full URI") << int(K::UrlLink) << "@/晴 天.wav" << "@/%E6%99%B4%20%E5%A4%A9.wav"
                                               << "Referer=" << true;
    QTest::newRow("video site") << int(K::Bili) << "@/song.wav" << "@/song.wav"
                                << "Referer=https://www.bilibili.com/" << true;
    QTest::newRow("service media, with its client") << int(K::MyLink) << "@/song.wav" << "@/song.wav"
                                                    << "Origin=" + MyUrl_e::myWebOrigin << true;
    // Here MyId gets the same Origin as MyLink, without a closing slash. In pathAndHeaders the
    // same kind is expected with the slash, as object storage.
    QTest::newRow("music-cloud id opens as service media") << int(K::MyId) << "@/song.wav" << "@/song.wav"
                                                           << "Origin=" + MyUrl_e::myWebOrigin << true;
    QTest::newRow("object storage") << int(K::MyCos) << "@/song.wav" << "@/song.wav"
                                    << "Origin=" + MyUrl_e::myWebOrigin + "/" << true;
    QTest::newRow("AliDrive: a signed address needs no authorization") << int(K::AliDrive) << "@/song.wav"
                                                                       << "@/song.wav" << "Authorization=" << true;
    // The fake answers "/pan" with a redirect to "/song.wav", and the engine is to be given the
    // target, not the first address.
    QTest::newRow("drive link through its redirect") << int(K::BaiduPan) << "@/pan?fsid=1" << "@/song.wav"
                                                     << "User-Agent=pan.baidu.com" << true;
    // The path is joined to the base and encoded: "/dav" and "/a b.wav" give "/dav/a%20b.wav". The
    // credentials u:p become "Basic dTpw".
    QTest::newRow("WebDAV: the connection's address and authorization")
        << int(K::Webdav) << R"({"type":"myid","path":"/a b.wav"}3)" << "@/dav/a%20b.wav"
        << "authorization=Basic " + QString::fromLatin1(QByteArray("u:p").toBase64()) << true;
    QTest::newRow("WebDAV without a client") << int(K::Webdav) << R"({"type":"myid","path":"/a.wav"}9)" << "-"
                                             << "authorization=" << false;
    QTest::newRow("file") << int(K::Local) << file << QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)
                          << "Referer=" << false;
    QTest::newRow("cached file") << int(K::LocalCache) << file << QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)
                                 << "Referer=" << false;
    QTest::newRow("asset") << int(K::Asset) << "assets/images/music_icon.png" << "data" << "Referer=" << false;
    QTest::newRow("unknown asset") << int(K::Asset) << "assets/images/none.png" << "-" << "Referer=" << false;
    QTest::newRow("disabled") << int(K::Disable) << "@/song.wav" << "-" << "Referer=" << false;
    QTest::newRow("no URI in the text") << int(K::UrlLink) << "not a uri" << "-" << "Referer=" << false;
    QTest::newRow("a typed link to the engine's own protocol") << int(K::UrlLink) << "av://lavfi:sine" << "-"
                                                               << "Referer=" << false;
    // Undefined opens as a stream like a link does, so the engine's own protocols must be refused
    // for it as well.
    QTest::newRow("a custom source naming a descriptor") << int(K::Undefined) << "fd://3" << "-" << "Referer=" << false;
}

void SourceResolverTest::mediaByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, uri);
    QFETCH(QString, header);
    QFETCH(bool, cacheable);
    const QString base = m_fake->baseUrl();
    // The address can't be written in the table, because Qt Test runs the _data slot before init()
    // has made the fake for the row.
    text.replace("@", base);
    uri.replace("@", base);
    SourceResolver resolver(m_ports);
    const auto media = wait(resolver.mediaOf(audio(MySrcType_e(kind), text)));
    // A row with "-" ends here, so its header and cacheable columns are not compared.
    if (uri == u"-") {
        QVERIFY(!media);
        return;
    }
    QVERIFY(media);
    if (uri == u"data")
        QVERIFY(media->uri.startsWith(QStringLiteral("data://application/octet-stream;base64,iVBOR")));
    else
        QCOMPARE(media->uri, uri);
    // Splits at the first "=" only, so a value may hold more of them. "Referer=" gives an empty
    // value, which equals what an absent header reads as below.
    const QString name = header.section(u'=', 0, 0);
    const QString value = header.section(u'=', 1);
    QCOMPARE(media->headers.value(name).value_or(QString()), value);
    QCOMPARE(media->cacheable, cacheable);
    if (kind == int(MySrcType_e::MyLink) || kind == int(MySrcType_e::MyId) || kind == int(MySrcType_e::MyCos))
        QVERIFY(media->headers.contains(QStringLiteral("User-Agent")));
}

void SourceResolverTest::pathAndHeaders_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");   // "-" for none; "@" stands for the fake's address
    QTest::addColumn<QString>("header"); // "name=value" of one header, "-" for no headers at all
    using K = MySrcType_e;
    // The kind goes in as an int because the type of each value must match its declared column.
    const auto row = [](const char *name, K kind, const QString &text, const QString &path, const QString &header) {
        QTest::newRow(name) << int(kind) << text << path << header;
    };
    row("bili", K::Bili, "BV1", "-", "-");
    row("disable", K::Disable, "x", "-", "-");
    row("link", K::UrlLink, "https://a/b.mp3", "https://a/b.mp3", "-");
    row("undefined", K::Undefined, "D:/a.mp3", "D:/a.mp3", "-");
    row("local", K::Local, "D:/a.mp3", "D:/a.mp3", "-");
    row("asset", K::Asset, "assets/a.mp3", "assets/a.mp3", "-");
    // the account's authorization goes only over https to the drive's own host
    row("aliDrive: a signed address elsewhere", K::AliDrive, "https://ali/f", "https://ali/f", "-");
    row("aliDrive: its own host", K::AliDrive, "https://openapi.alipan.com/f", "https://openapi.alipan.com/f",
        "Authorization=Bearer t");
    row("aliDrive: its own host in the clear", K::AliDrive, "http://openapi.alipan.com/f",
        "http://openapi.alipan.com/f", "-");
    row("baiduPan redirected", K::BaiduPan, "@/pan", "@/song.wav", "User-Agent=pan.baidu.com");
    // No reply is set up for "/missing", so there is no redirect to follow: the address stays as
    // given and still carries its header.
    row("baiduPan probe gives nothing", K::BaiduPan, "@/missing", "@/missing", "User-Agent=pan.baidu.com");
    row("baiduPan empty", K::BaiduPan, "", "-", "-");
    row("webdav", K::Webdav, R"({"type":"myid","path":"/a.mp3"}1)", "@/dav/a.mp3",
        "authorization=Basic " + QString::fromLatin1(QByteArray("u:p").toBase64()));
    row("webdav without a client", K::Webdav, R"({"type":"myid","path":"/gone"}9)", "-", "-");
    row("mylink: no client information", K::MyLink, "https://my/a", "https://my/a", "Origin=" + MyUrl_e::myWebOrigin);
    row("myid: object storage", K::MyId, "https://cos/a", "https://cos/a", "Origin=" + MyUrl_e::myWebOrigin + "/");
    row("mycos", K::MyCos, "https://cos/b", "https://cos/b", "Origin=" + MyUrl_e::myWebOrigin + "/");
}

void SourceResolverTest::pathAndHeaders()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(QString, header);
    text.replace("@", m_fake->baseUrl());
    path.replace("@", m_fake->baseUrl());
    SourceResolver resolver(m_ports);
    const auto [got, headers] = wait(resolver.parseUseAudioSrcToPathAndHeaders(audio(MySrcType_e(kind), text)));
    QCOMPARE(got.value_or(QStringLiteral("-")), path);
    if (header == u"-") {
        // Both no header object and an empty one count as no headers.
        QVERIFY(!headers || headers->isEmpty());
        return;
    }
    // The "::" is needed because the fetched column named header hides the helper function. Were
    // there no headers, the helper's "-" would fail this line and the test would return before
    // headers is dereferenced below.
    QCOMPARE(::header(headers, header.section(u'=', 0, 0)), header.section(u'=', 1));
    QVERIFY(!headers->contains(QStringLiteral("User-Agent")) || kind == int(MySrcType_e::BaiduPan));
    // Looks at what the fake received: the first request to the original address must already
    // carry the User-Agent, not just the headers handed back.
    if (kind == int(MySrcType_e::BaiduPan))
        QCOMPARE(m_fake->requestsTo(QUrl(text).path()).first().header("User-Agent"), QByteArray("pan.baidu.com"));
}

// The playlist store is asked for the kinds it resolves, once per source, and not
// at all for a source found on this computer, unless a video-site song wants its video.
void SourceResolverTest::playlistAskedOnce()
{
    ResolvingPlaylist playlist;
    playlist.streamUrl = m_fake->url("/song.wav");
    playlist.videoUrl = m_fake->url("/video.mp4");
    m_ports.playlist = &playlist;
    SourceResolver resolver(m_ports);
    using Request = SourceResolver::Request;

    // a link needs no resolution
    auto ready = wait(resolver.resolve(Request{audio(MySrcType_e::UrlLink, m_fake->url("/song.wav"))}));
    QVERIFY(ready.media);
    QCOMPARE(playlist.resolvedTexts, QStringList());

    // a music-cloud id is resolved into the stream that opens
    ready = wait(resolver.resolve(Request{audio(MySrcType_e::MyId, QStringLiteral("abc"))}));
    QCOMPARE(playlist.resolvedTexts, QStringList{"abc"});
    // The ready audio is the resolved stream, no longer the id "abc".
    QCOMPARE(ready.audio->src, m_fake->url("/song.wav"));
    QCOMPARE(ready.media->uri, m_fake->url("/song.wav"));

    // a video-site song with MV on: audio and video from one answer
    playlist.resolvedTexts.clear();
    const SongAudioSrc_c bili = audio(MySrcType_e::Bili, QStringLiteral("BV1xx411c7mD"));
    ready = wait(resolver.resolve(Request{bili, MyAudioQuality_e::HQ, true, true}));
    // A single entry shows that audio and video came out of one question.
    QCOMPARE(playlist.resolvedTexts, QStringList{"BV1xx411c7mD"});
    QVERIFY(ready.video);
    QCOMPARE(ready.videoMedia->uri, m_fake->url("/video.mp4"));
    // The header follows the video's kind, Bili, and not its address, which lies on the fake.
    QCOMPARE(ready.videoMedia->headers.value("Referer"), std::optional<QString>("https://www.bilibili.com/"));

    // its audio in the cache: the site is asked for the video alone, the audio stays the copy
    QTemporaryDir cacheBase;
    // The lambda refers to cacheBase, which is declared first and so outlives the cache.
    WvnFileCacheManager_c cache(WvnFileCacheManager_c::audioFlag, WvnFileCacheManager_c::audioDirName,
                                [&cacheBase] { return cacheBase.path(); });
    struct Src : IPlayerSrcPort {
        WvnFileCacheManager_c *cache;
        MyCacheConfig_c config;
        WvnFileCacheManager_c &audioCache() override { return *cache; }
        const MyCacheConfig_c &getCacheConfig() const override { return config; }
        QString defaultCoverPath() const override { return {}; }
    } src;
    src.cache = &cache;
    // The resolver already exists at this point, so finding the cached audio below relies on it
    // seeing this later change to m_ports.
    m_ports.src = &src;
    // The key is taken from the source as requested, before resolution, so the copy can be found
    // without asking the site.
    const qint64 key = SourceResolver::srcKeyOf(bili);
    QDir().mkpath(cache.getEntryDirPath(key));
    // The name goes with the HQ quality requested below. An empty file is enough, as its contents
    // are not compared, but the directory must exist first because QFile does not create it.
    QFile f(cache.getEntryDirPath(key) + "audio_hq");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The file is also entered in the cache under the same key, written in decimal as the text of
    // a LocalCacheId source.
    QVERIFY(wait(cache.addUse(key, MySrcPlain_c(QString::number(key), MySrcInfo_c(MySrcType_e::LocalCacheId)))));
    playlist.resolvedTexts.clear();
    ready = wait(resolver.resolve(Request{bili, MyAudioQuality_e::HQ, true, true}));
    QCOMPARE(playlist.resolvedTexts, QStringList{"BV1xx411c7mD"});
    QCOMPARE(ready.audio->info->type, MySrcType_e::LocalCache);
    QVERIFY(ready.video);
    // without MV nothing is asked
    playlist.resolvedTexts.clear();
    // Only the third value differs from the request before, so the wish for video alone decides
    // whether the store is asked.
    ready = wait(resolver.resolve(Request{bili, MyAudioQuality_e::HQ, false, true}));
    QCOMPARE(playlist.resolvedTexts, QStringList());
    QVERIFY(!ready.video);
    settleDatabase();
}

// A WebDAV song with play-after-load-complete is fetched into its entry before it opens.
void SourceResolverTest::playAfterLoadCompleteFetchesFirst()
{
    SourceResolver resolver(m_ports);
    const SongAudioSrc_c dav = audio(MySrcType_e::Webdav, R"({"type":"myid","path":"/a.wav"}3)");
    auto ready = wait(resolver.resolve(SourceResolver::Request{dav, MyAudioQuality_e::HQ, false, false, true}));
    QVERIFY(ready.downloadFirst);
    // There is nothing to open until the song has been fetched, so the answer carries the flag in
    // place of a media.
    QVERIFY(!ready.media);
    QCOMPARE(m_webdav.asked, 0); // nothing fetched or addressed yet
    // The same source with only the last value turned off opens straight from its address.
    ready = wait(resolver.resolve(SourceResolver::Request{dav, MyAudioQuality_e::HQ, false, false, false}));
    QVERIFY(!ready.downloadFirst);
    QCOMPARE(ready.media->uri, m_fake->url("/dav/a.wav"));
    QCOMPARE(m_webdav.asked, 1); // one question gives the address and its authorization
}

WVN_TEST_MAIN(SourceResolverTest)
#include "source_resolver_test.moc"
