// test-label: e2e
// test-timeout: 240
#include "database/sql/file_cache.h"
#include "database/sql/local_song.h"
#include "database/sql/song_hash.h"
#include "fakes/fake_service.h"
#include "manager/mpv_engine.h"
#include "manager/net_manager.h"
#include "quillon/util/log_record.h"
#include "quillon/util/logger.h"
#include "quillon/util/url.h"
#include "store/sources/src_store.h"
#include "support/file_fixture.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Sets nothing but kind and text. Two sources built from the same arguments have the same cache
// key, which tests use when they look up an entry with a freshly built source.
SongAudioSrc_c audio(MySrcType_e kind, const QString &text)
{
    return SongAudioSrc_c(text, SongAudioSrcInfo_c(kind));
}

// Nothing listens there: a network source that is never reached.
const QString kNowhere = QStringLiteral("http://127.0.0.1:9/");

// Gives the store's error callback a coroutine that finishes at once. The first flag of the pair
// means the error is final, the second that the song counts as completed; nullopt gives neither
// answer.
QCoro::Task<WvnAudioPlayer_c::ErrorAnswer> answerWith(WvnAudioPlayer_c::ErrorAnswer answer)
{
    co_return answer;
}

// The WebDAV connection of the tests: no credentials, its files on the fake service.
struct FakeWebdavClients : IWebdavClientsPort {
    QString base;
    // Both arguments are ignored: every WebDAV source gets the same client, whose base is the fake
    // service of the running test.
    QCoro::Task<std::optional<Client>> getClient(WebdavSrc_c, bool) override
    {
        Client c;
        c.base = base;
        co_return c;
    }
};

// A player over the real engine, its source port the real source store, the others test doubles.
struct Rig {
    SrcStore src;
    WvnAudioPlayer_c player;
    FakeAudioStorePort store;
    QueuePlaylistPort playlist;
    FakeTaskbarPort taskbar;
    Rig()
    {
        // The player holds plain pointers to its ports, which belong to this Rig. The two nulls
        // are ports that these tests leave unset.
        player.ports() = {&store, &playlist, nullptr, nullptr, &taskbar, &src};
        playlist.player = &player;
        playlist.follow = false;
    }
    // The destructor body runs before any member is destroyed, so the player shuts down while the
    // ports it points at are still alive.
    ~Rig() { wait(player.dispose()); }
    // Replaces the queue with a single song and plays it. The result tells whether a source was
    // opened, not whether it will play: a network source can still fail in the engine later.
    bool open(const QList<SongAudioSrc_c> &sources, qint64 sid = 1)
    {
        playlist.songs = {SongEntity_c(sid, QStringLiteral("晴天"), QStringLiteral("周杰伦"), std::nullopt, {}, sources)};
        return wait(playlist.playAt(0));
    }
    QString playingPath() const { return player.playingAudioSrc() ? player.playingAudioSrc()->src : QString(); }
    // Unlike playingPath(), this reads through the source without a check, so it may be called
    // only after an opening that succeeded.
    MySrcType_e playingKind() const { return player.playingAudioSrc()->info->type; }
    // The folder path ends with a separator: callers append a file name such as audio_hq directly.
    QString entry(const SongAudioSrc_c &source) { return src.audioCache().getEntryDirPath(SourceResolver::srcKeyOf(source)); }
};

} // namespace

class AudioPlayerOpenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void sourcesTriedInOrder();
    void localCopyBeforeNetwork_data();
    void localCopyBeforeNetwork();
    void networkSourcesSendTheirHeaders_data();
    void networkSourcesSendTheirHeaders();
    void tokensStayOutOfLogs();
    void cacheJobs_data();
    void cacheJobs();
    void streamCopiedIntoCacheThenPlayedFromIt();
    void switchBeforeDelayCachesNothing();
    void webdav_data();
    void webdav();
    void mvOpensCachedVideoWithExternalAudio();
    void errorAnswerDrivesThePlayer_data();
    void errorAnswerDrivesThePlayer();
    void finishedDownloadSurvivesAnEngineError();
    void newestOpeningWins_data();
    void newestOpeningWins();
    void serviceResolvedStreamPlays();
    void assetOpensFromMemory();

private:
    QTemporaryDir m_dir;
    // One generated file serves the whole run, so tests that need it elsewhere copy it and leave
    // the original as it is.
    QString m_wav;
    QByteArray m_wavBytes;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeService> m_fake;
    FakeWebdavClients m_webdav;
};

void AudioPlayerOpenTest::initTestCase()
{
    // The untimed null output plays the three-second file faster than real time, so tests can wait
    // for Completed with the real engine. It has to be set before the first Rig starts one.
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "yes"}});
    QVERIFY(wait(WvnDataBase::initDataBase()));
    m_wav = makeSineWav(m_dir.path(), "three.wav", 3);
    m_wavBytes = readTestFile(m_wav);
    // The port is global and set once; init() only changes the base inside it, as each test gets
    // its own fake service.
    WvnNetManager_c::setWebdavClientsPort(&m_webdav);
}

void AudioPlayerOpenTest::init()
{
    // Digest, local song and cache rows all decide which copy is played, so rows left by one test
    // would change the source chosen in the next.
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    // Two kinds of time run side by side: delays of the player wait for advance(), while the
    // engine and the fake service work in real time and are polled with QTRY.
    m_clock = std::make_unique<ManualClock>();
    m_fake = std::make_unique<FakeService>();
    m_webdav.base = m_fake->baseUrl();
}

void AudioPlayerOpenTest::cleanup()
{
    settleDatabase();
    // Cache keys depend on the source, and several tests and rows share the same link. A file left
    // in its folder would be found as a copy by the next one.
    QDir(MyCacheConfig_c().getCacheDir(WvnFileCacheManager_c::audioDirName)).removeRecursively();
    m_fake.reset();
    m_clock.reset();
}

void AudioPlayerOpenTest::cleanupTestCase()
{
    // The port points at a member of this fixture, so the global pointer is cleared before the
    // fixture goes away.
    WvnNetManager_c::setWebdavClientsPort(nullptr);
    WvnDataBase::closeForTests();
}

void AudioPlayerOpenTest::sourcesTriedInOrder()
{
    Rig r;
    const QString missing = m_dir.filePath("gone.wav");
    // The first file does not exist, so the opening goes on to the second and reports index 1. The
    // taskbar hears of the song once, not once for each source tried.
    QVERIFY(r.open({audio(MySrcType_e::Local, missing), audio(MySrcType_e::Local, m_wav)}));
    QCOMPARE(r.player.audioSrcIndex(), 1);
    QCOMPARE(r.playingPath(), m_wav);
    QTRY_COMPARE_WITH_TIMEOUT(r.player.state(), WvnAudioState_e::Completed, 10000);
    QCOMPARE(r.taskbar.items.size(), 1);
    QCOMPARE(r.taskbar.items.first().title, QStringLiteral("晴天"));

    // none opens: the opening gives up and the error handling starts
    int errors = 0;
    r.store.onError = [&](bool engineError) {
        ++errors;
        return answerWith(engineError ? WvnAudioPlayer_c::ErrorAnswer(std::pair{true, true}) : std::nullopt);
    };
    // The Disable source is passed over although its file exists and would play. The missing file
    // then fails as well, and the index stays on the last source tried.
    QVERIFY(!r.open({audio(MySrcType_e::Disable, m_wav), audio(MySrcType_e::Local, missing)}, 2));
    QCOMPARE(r.player.audioSrcIndex(), 1);
    QVERIFY(!r.player.isLoading());
    // The store is not asked at once but after a delay on the manual clock, so without this step
    // the count could not be checked.
    m_clock->advance(100);
    QCOMPARE(errors, 1);
}

void AudioPlayerOpenTest::localCopyBeforeNetwork_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("md5");
    QTest::addColumn<QStringList>("digestRows"); // files of song-digest rows matching md5, in order
    QTest::addColumn<QString>("localSong");      // file name of a local song
    QTest::addColumn<QStringList>("entryFiles"); // files in the source's cache entry
    QTest::addColumn<QString>("download");       // a finished download the source's key points at
    QTest::addColumn<QString>("expected");       // file name played; "" for the source itself
    QTest::addColumn<int>("expectedKind");
    using K = MySrcType_e;
    const QString md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString sha1 = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    const QString link = kNowhere + QStringLiteral("%E6%99%B4%E5%A4%A9.wav");
    // Both rows carry the same md5, so the order in which they are stored decides, and b.wav,
    // stored second, is played.
    QTest::newRow("digest rows: the later one wins") << int(K::UrlLink) << link << md5 << QStringList{"a.wav", "b.wav"}
                                                   << "" << QStringList() << "" << "b.wav" << int(K::Local);
    // The id is an md5 and a sha1 joined by an underscore. No separate md5 is given, so the match
    // has to come from the part before the underscore.
    QTest::newRow("music-cloud id split into digests") << int(K::MyId) << md5 + "_" + sha1 << "" << QStringList{"a.wav"}
                                                       << "" << QStringList() << "" << "a.wav" << int(K::Local);
    QTest::newRow("a local song of the same file name") << int(K::UrlLink) << kNowhere + "晴天.wav" << "" << QStringList()
                                                        << "晴天.wav" << QStringList() << "" << "晴天.wav" << int(K::Local);
    // The files are created as sq, then hq, but audio_sq wins because it sorts after audio_hq. The
    // video_upper file sorts later still and is not taken for audio.
    QTest::newRow("cache entry: the last name of two qualities") << int(K::UrlLink) << link << "" << QStringList() << ""
                                                                 << QStringList{"audio_sq", "audio_hq", "video_upper"}
                                                                 << "" << "audio_sq" << int(K::LocalCache);
    // Here the use record names a file outside the entry folder and has the kind Local, so the
    // song plays as Local and not as LocalCache.
    QTest::newRow("a finished download keeps its kind") << int(K::UrlLink) << link << "" << QStringList() << ""
                                                        << QStringList() << "晴天 - 周杰伦.wav" << "晴天 - 周杰伦.wav"
                                                        << int(K::Local);
    // A hidden name ending in .part is a download in progress, so the entry counts as empty and
    // the link itself is opened.
    QTest::newRow("a file still being written is no copy") << int(K::UrlLink) << link << "" << QStringList() << ""
                                                           << QStringList{".audio_hq.1-2.part"} << "" << ""
                                                           << int(K::UrlLink);
}

void AudioPlayerOpenTest::localCopyBeforeNetwork()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, md5);
    QFETCH(QStringList, digestRows);
    QFETCH(QString, localSong);
    QFETCH(QStringList, entryFiles);
    QFETCH(QString, download);
    QFETCH(QString, expected);
    QFETCH(int, expectedKind);

    Rig r;
    SongAudioSrc_c source = audio(MySrcType_e(kind), text);
    if (!md5.isEmpty())
        source.info->hash_md5 = md5;
    QTemporaryDir files;
    // The folder is created first because QFile::copy does not create parents, and a cache entry
    // does not exist before its first file.
    const auto copy = [&](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(QFile::copy(m_wav, path));
    };
    for (const QString &name : digestRows) {
        copy(files.filePath(name));
        const QString digest = md5.isEmpty() ? text.section(u'_', 0, 0) : md5;
        // Rows are stored one at a time in list order, as the test of two matching rows depends on
        // which came later.
        QVERIFY(wait(WvnDataBase::songHash().sets(
            {SongHashEntityDB::fromCreate(3000, digest, {}, {}, files.filePath(name), m_wavBytes.size())})));
    }
    if (!localSong.isEmpty()) {
        copy(files.filePath(localSong));
        LocalSongEntityDB row;
        row.id = 5;
        const SongEntity_c song(5, "晴天", "周杰伦", std::nullopt, {}, {audio(MySrcType_e::Local, files.filePath(localSong))});
        row.updateData(song, 3000, localSong, m_wavBytes.size());
        QVERIFY(wait(WvnDataBase::localSong().sets({row})));
    }
    const qint64 key = SourceResolver::srcKeyOf(source);
    if (!entryFiles.isEmpty()) {
        for (const QString &name : entryFiles)
            copy(r.entry(source) + name);
        // With LocalCacheId the record holds the key and so stands for the entry folder, whose
        // files are then searched. The finished download below records a full file path instead.
        QVERIFY(wait(r.src.audioCache().addUse(key, MySrcPlain_c(QString::number(key), MySrcInfo_c(MySrcType_e::LocalCacheId)))));
    }
    if (!download.isEmpty()) {
        copy(files.filePath(download));
        QVERIFY(wait(r.src.audioCache().addUse(key, MySrcPlain_c(files.filePath(download), MySrcInfo_c(MySrcType_e::Local)))));
    }

    const bool opened = r.open({source});
    if (expected.isEmpty()) {
        // the network is asked: the source opens as it is, or fails when it names no URL
        QCOMPARE(opened, kind != int(MySrcType_e::MyId));
        if (opened)
            QCOMPARE(r.playingPath(), text);
        return;
    }
    QVERIFY(opened);
    QCOMPARE(QFileInfo(r.playingPath()).fileName(), expected);
    QCOMPARE(int(r.playingKind()), expectedKind);
    QCOMPARE(r.playlist.resolvedTexts, QStringList()); // the copy needs no resolution, the network is not asked
    QTRY_COMPARE_WITH_TIMEOUT(r.player.state(), WvnAudioState_e::Completed, 10000);
    // A local file is available as a whole from the start, so the cached share is full and does
    // not grow as with a stream.
    QCOMPARE(r.player.cacheLength(), 1.0);
    QVERIFY(!r.player.audioLockCache()); // a local copy is never copied again
}

void AudioPlayerOpenTest::networkSourcesSendTheirHeaders_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");   // the source's path on the fake
    QTest::addColumn<QString>("header"); // a header the stream request carries
    QTest::addColumn<QString>("value");  // its value; "" for a header that must be absent
    using K = MySrcType_e;
    // a stream with its header set; the address and headers of every kind are the resolver's table test
    QTest::newRow("service media") << int(K::MyLink) << "/song.wav" << "Referer" << MyUrl_e::myWebOrigin + "/";
    // The header is checked on /song.wav, the target of the redirect, so it has to be sent again
    // on the second request and not only to the drive's own address.
    QTest::newRow("drive link through its redirect") << int(K::BaiduPan) << "/pan?fsid=1&access_token=SECRET"
                                                     << "User-Agent" << "pan.baidu.com";
}

void AudioPlayerOpenTest::networkSourcesSendTheirHeaders()
{
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(QString, header);
    QFETCH(QString, value);
    m_fake->on("/song.wav", FakeReply::bytes(m_wavBytes, "audio/wav"));
    m_fake->on("/pan", FakeReply::redirect(m_fake->url("/song.wav")));
    Rig r;
    QVERIFY(r.open({audio(MySrcType_e(kind), m_fake->url(path))}));
    QTRY_COMPARE_WITH_TIMEOUT(r.player.state(), WvnAudioState_e::Completed, 10000);
    const auto requests = m_fake->requestsTo("/song.wav");
    QVERIFY(!requests.isEmpty());
    const FakeRequest &media = requests.last(); // the engine's, after any probe of the address
    // The header must match as a whole, so for the service's media the slash after the origin
    // counts too.
    QCOMPARE(QString::fromUtf8(media.header(header.toUtf8())), value);
}

// A drive's play URL carries its access token; no log record may show it.
void AudioPlayerOpenTest::tokensStayOutOfLogs()
{
    LogCapture log;
    Rig r;
    r.store.onError = [](bool) { return answerWith(std::pair{true, false}); };
    // The fake has no answer set for this path, yet the opening succeeds: a network address is
    // handed to the engine, and the failure comes back later as an engine error.
    QVERIFY(r.open({audio(MySrcType_e::BaiduPan, m_fake->url("/missing?fsid=1&access_token=SECRET"))}));
    QTRY_VERIFY_WITH_TIMEOUT(log.count(MyLogLevel::SEVERE, QStringLiteral("音乐播放失败")) == 1, 10000);
    m_clock->advance(100);
    QVERIFY(!r.player.errorSid());
    // Every captured record is searched, not just the failure message, because the address passes
    // through several steps before the engine rejects it.
    for (const MyLogRecord &rec : log.records)
        QVERIFY2(!rec.message.contains(QStringLiteral("SECRET")), qPrintable(rec.message));
}

void AudioPlayerOpenTest::cacheJobs_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("cacheOn");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("audioJob"); // "" for none
    QTest::addColumn<bool>("videoJob");
    using K = MySrcType_e;
    using Q = MyAudioQuality_e;
    QTest::newRow("stream: named by the wanted quality") << int(K::UrlLink) << true << int(Q::HQ) << "audio_hq" << true;
    QTest::newRow("stream, another quality") << int(K::MyCos) << true << int(Q::SQ) << "audio_sq" << true;
    // Switching the cache off removes both jobs, while a local file, in the next row, loses only
    // the audio job: its sound needs no copy, but a video may still be fetched.
    QTest::newRow("caching off") << int(K::UrlLink) << false << int(Q::HQ) << "" << false;
    QTest::newRow("local file") << int(K::Local) << true << int(Q::HQ) << "" << true;
}

void AudioPlayerOpenTest::cacheJobs()
{
    QFETCH(int, kind);
    QFETCH(bool, cacheOn);
    QFETCH(int, quality);
    QFETCH(QString, audioJob);
    QFETCH(bool, videoJob);
    Rig r;
    // The setting and the wanted quality must be in place before the opening, since that is when
    // the jobs are created and named.
    r.src.cacheConfig.edit().doCacheNetworkMusic = cacheOn;
    r.playlist.quality = MyAudioQuality_e(quality);
    // an unreachable stream never reports its duration, so the jobs stay where the opening put them
    const QString text = kind == int(MySrcType_e::Local) ? m_wav : kNowhere + QStringLiteral("a.mp3");
    QVERIFY(r.open({audio(MySrcType_e(kind), text)}));
    // A missing job becomes a null QString, which compares equal to the empty text in the table.
    QCOMPARE(r.player.audioLockCache() ? r.player.audioLockCache()->fileName : QString(), audioJob);
    QCOMPARE(bool(r.player.videoLockCache()), videoJob);
    if (audioJob.isEmpty())
        return;
    QCOMPARE(r.player.audioLockCache()->key, SourceResolver::srcKeyOf(audio(MySrcType_e(kind), text)));
    // a song longer than the limit keeps its job pending; a shorter duration arms it
    wait(r.player._onUpdateDuration(20 * 60 * 1000));
    QVERIFY(r.player.audioLockCache());
    // 20 minutes, or 1200000 ms, leaves the job waiting; 180000 ms is short enough. Arming takes
    // the job out of audioLockCache(), so an empty value here means it has been handed on, not
    // dropped.
    wait(r.player._onUpdateDuration(180 * 1000));
    QVERIFY(!r.player.audioLockCache());
}

void AudioPlayerOpenTest::streamCopiedIntoCacheThenPlayedFromIt()
{
    m_fake->on("/song.wav", FakeReply::bytes(m_wavBytes, "audio/wav"));
    Rig r;
    const SongAudioSrc_c stream = audio(MySrcType_e::UrlLink, m_fake->url("/song.wav"));
    const QString cached = r.entry(stream) + "audio_hq";
    QVERIFY(r.open({stream}));
    QTRY_COMPARE_WITH_TIMEOUT(r.player.state(), WvnAudioState_e::Completed, 10000);
    QVERIFY(!r.player.audioLockCache()); // armed when the duration came
    // The engine may ask for the file more than once while playing, so later checks compare with
    // this number instead of a fixed count.
    const int streamed = m_fake->count("/song.wav");

    // The copy is due 5000 ms after arming. At 4999 ms no further request may have gone out; the
    // last millisecond starts the download.
    m_clock->advance(4999);
    QCOMPARE(m_fake->count("/song.wav"), streamed);
    m_clock->advance(1); // a 3 s song waits no further
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(cached).isFile(), 10000);
    QCOMPARE(readTestFile(cached), m_wavBytes);
    // Hidden files are listed too, so a leftover .part file would fail this: the temporary file
    // must have been replaced by the final one.
    QCOMPARE(QDir(r.entry(stream)).entryList(QDir::Files | QDir::Hidden), QStringList{"audio_hq"});
    const qint64 key = SourceResolver::srcKeyOf(stream);
    // The use record can arrive after the file does. value_or turns a missing record into an empty
    // list, so the check keeps polling instead of reading an empty optional.
    QTRY_COMPARE(wait(r.src.audioCache().getCacheFilelist(key)).value_or(QStringList()),
                 QStringList{QFileInfo(cached).absoluteFilePath()});

    // the next play reads the copy
    const int fetched = m_fake->count("/song.wav");
    QVERIFY(r.open({stream}));
    QCOMPARE(r.playingKind(), MySrcType_e::LocalCache);
    QCOMPARE(r.playingPath(), QFileInfo(cached).absoluteFilePath());
    QTRY_COMPARE_WITH_TIMEOUT(r.player.state(), WvnAudioState_e::Completed, 10000);
    QCOMPARE(m_fake->count("/song.wav"), fetched);
}

void AudioPlayerOpenTest::switchBeforeDelayCachesNothing()
{
    m_fake->on("/song.wav", FakeReply::bytes(m_wavBytes, "audio/wav"));
    Rig r;
    const SongAudioSrc_c stream = audio(MySrcType_e::UrlLink, m_fake->url("/song.wav"));
    QVERIFY(r.open({stream}));
    QTRY_VERIFY_WITH_TIMEOUT(!r.player.audioLockCache(), 10000); // armed
    // One second short of the 5000 ms delay, so the armed job is still waiting when the other song
    // opens.
    m_clock->advance(4000);
    QVERIFY(r.open({audio(MySrcType_e::Local, m_wav)}, 2));
    const int requests = m_fake->count("/song.wav");
    m_clock->advance(60000);
    // Real time, not clock time: it gives a request wrongly sent by the old job the chance to
    // reach the fake before the count is read.
    QTest::qWait(200);
    QCOMPARE(m_fake->count("/song.wav"), requests);
    QVERIFY(!QFileInfo::exists(r.entry(stream)));
    // Neither folder nor use record may exist, or a later play would look for a copy that was
    // never made.
    QVERIFY(!wait(r.src.audioCache().getCacheFilelist(SourceResolver::srcKeyOf(stream))));
}

void AudioPlayerOpenTest::webdav_data()
{
    QTest::addColumn<bool>("playAfterLoad");
    QTest::addColumn<bool>("switchSong");
    QTest::newRow("streamed") << false << false;
    QTest::newRow("played once downloaded") << true << false;
    QTest::newRow("another song chosen during the download") << true << true;
}

void AudioPlayerOpenTest::webdav()
{
    QFETCH(bool, playAfterLoad);
    QFETCH(bool, switchSong);
    // The 300 ms delay keeps the download open long enough for the song to change before the reply
    // arrives.
    m_fake->on("/dav/晴天.wav", FakeReply::bytes(m_wavBytes, "audio/wav").delayed(switchSong ? 300 : 0));
    LogCapture log;
    Rig r;
    r.store.playAfterLoadComplete = playAfterLoad;
    const SongAudioSrc_c source = audio(MySrcType_e::Webdav, R"({"type":"myid","path":"/dav/晴天.wav"}3)");
    r.playlist.songs = {SongEntity_c(1, "晴天", "周杰伦", std::nullopt, {}, {source})};
    // the user picks another song once the download has begun
    connect(m_fake.get(), &FakeService::received, this, [&](const FakeRequest &) {
        // Only the playlist's current song changes; no second opening is started. The stop
        // expected below is therefore the old opening's own doing, after it finds that it is no
        // longer wanted.
        if (switchSong)
            r.playlist.song = std::make_shared<const SongEntity_c>(SongEntity_c(2, "七里香", "周杰伦"));
    });
    QVERIFY(wait(r.playlist.playAt(0)));
    const QString downloaded = QFileInfo(r.entry(source) + "audio_hq").absoluteFilePath();
    if (switchSong) {
        // the old song's opening ends quietly and opens nothing
        QVERIFY(QFileInfo(downloaded).isFile());
        QVERIFY(!r.player.errorSid());
        QCOMPARE(log.count(MyLogLevel::SEVERE), 0);
        // Leaves the event loop time to run anything the old opening might still start, so that
        // Stop is a settled state.
        QTest::qWait(200);
        QCOMPARE(r.player.state(), WvnAudioState_e::Stop);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(r.player.state(), WvnAudioState_e::Completed, 10000);
    if (playAfterLoad) {
        QVERIFY(QFileInfo(downloaded).isFile());
        QCOMPARE(m_fake->count("/dav/晴天.wav"), 1); // the engine read the download, not the server
        QVERIFY(!r.player.audioLockCache());           // nothing left to copy
    } else {
        // When streamed, the playing source keeps its own text rather than the address worked out
        // from it, and nothing is written to the cache.
        QCOMPARE(r.playingPath(), source.src);
        QVERIFY(!QFileInfo::exists(downloaded));
    }
}

// A video-site song with MV on: its cached video opens, its audio beside it as an external file.
void AudioPlayerOpenTest::mvOpensCachedVideoWithExternalAudio()
{
    Rig r;
    r.store.mv = true;
    r.store.autoBiliMV = true;
    const SongAudioSrc_c bili = audio(MySrcType_e::Bili, kNowhere + "BV1xx411c7mD");
    // absolutePath() drops the trailing separator, which is why the file names below are appended
    // with a slash.
    const QString entry = QDir(r.entry(bili)).absolutePath();
    QDir().mkpath(entry);
    QProcess ffmpeg;
    // Creates a one-second clip of 64x64 pixels. The cache names have no extension, so the
    // container has to be named with -f mp4; ffmpeg could not guess it from video_upper.
    ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=1:size=64x64:rate=10",
                            "-c:v", "mpeg4", "-f", "mp4", entry + "/video_upper"});
    QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
    QVERIFY(QFile::copy(m_wav, entry + "/audio_hq"));
    const qint64 key = SourceResolver::srcKeyOf(bili);
    // Files in the folder are not enough: this use record is what leads the player to the entry.
    QVERIFY(wait(r.src.audioCache().addUse(key, MySrcPlain_c(QString::number(key), MySrcInfo_c(MySrcType_e::LocalCacheId)))));

    QVERIFY(r.open({bili}));
    QCOMPARE(r.player.srcType(), MyAVSrcType_e::Video);
    QVERIFY(r.player.playingVideoSrc());
    QCOMPARE(r.player.playingVideoSrc()->src, entry + "/video_upper");
    QCOMPARE(r.playingPath(), entry + "/audio_hq");
    // The engine plays the video as its main file and gets the sound through mpv's audio-files
    // option, as a fully encoded file URL.
    QCOMPARE(r.player.mkPlayer()->propertyNode("audio-files").toList(),
             QVariantList{QUrl::fromLocalFile(entry + "/audio_hq").toString(QUrl::FullyEncoded)});
}

void AudioPlayerOpenTest::errorAnswerDrivesThePlayer_data()
{
    QTest::addColumn<bool>("isFinal");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<bool>("engineError");
    QTest::addColumn<QString>("place"); // of the playing copy: the cache folder, under the cache base beside it, elsewhere
    QTest::addColumn<bool>("deleted");
    // Deletion needs three things at once: a final answer, an error raised by the engine, and a
    // file inside the audio cache folder. Each of the other rows lacks at least one.
    QTest::newRow("final engine error drops the cached copy") << true << false << true << "cache" << true;
    QTest::newRow("final, but no source opened: kept") << true << false << false << "cache" << false;
    QTest::newRow("completed: the song ends, nothing dropped") << false << true << true << "cache" << false;
    QTest::newRow("a copy outside the cache is never deleted") << true << false << true << "elsewhere" << false;
    // The file lies below the cache base but not in the audio folder, so a check against the base
    // path alone would wrongly allow its deletion.
    QTest::newRow("nor one under the cache base beside its folder") << true << false << true << "base" << false;
}

void AudioPlayerOpenTest::errorAnswerDrivesThePlayer()
{
    QFETCH(bool, isFinal);
    QFETCH(bool, completed);
    QFETCH(bool, engineError);
    QFETCH(QString, place);
    QFETCH(bool, deleted);
    LogCapture log;
    Rig r;
    QTemporaryDir elsewhere;
    const bool inCache = place == u"cache";
    const QString file = inCache              ? r.src.audioCache().getEntryDirPath(42) + "audio_hq"
                         : place == u"base" ? r.src.audioCache().getCacheBasePath() + "/下载/audio_hq"
                                            : elsewhere.filePath("audio_hq");
    // The content does not matter: the engine never opens this file, as the test calls the error
    // handler directly.
    writeTestFile(file, "not audio");
    // Put in place by hand instead of through an opening, so that the file at each place counts as
    // the one now playing.
    PlayerTestAccess::playingAudioSrc(r.player) = audio(MySrcType_e::LocalCache, file);
    r.playlist.sid = 7;
    int calls = 0;
    int completions = 0;
    r.store.onError = [&](bool) {
        ++calls;
        return answerWith(std::pair{isFinal, completed});
    };
    r.store.onComplete = [&] { ++completions; };

    r.player._onPlayError(7, engineError);
    m_clock->advance(10);
    r.player._onPlayError(7, engineError); // the same song's error is being handled
    r.player._onPlayError(8, engineError); // not the current song
    // The clock now stands 100 ms after the first error. The repeated one at 10 ms must not
    // restart the delay, or the store would not have been asked yet.
    m_clock->advance(90);
    QCOMPARE(calls, 1);
    QCOMPARE(completions, completed ? 1 : 0);
    QVERIFY(!r.player.errorSid());
    QTRY_COMPARE(!QFileInfo::exists(file), deleted);
    QCOMPARE(log.count(MyLogLevel::WARNING, QStringLiteral("删除音乐缓存")), deleted ? 1 : 0);
    // A final engine error asks for the deletion, and a file outside the folder is refused with a
    // SEVERE record. Without such an error nothing is asked for and nothing is logged.
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("音乐缓存删除失败")), isFinal && engineError && !inCache ? 1 : 0);
}

// A finished download that the song's use record points at plays as the user's own
// file: an engine error never deletes it, also when the download folder lies under the
// cache base.
void AudioPlayerOpenTest::finishedDownloadSurvivesAnEngineError()
{
    LogCapture log;
    Rig r;
    const QString download = r.src.audioCache().getCacheBasePath() + "/下载/晴天 - 周杰伦.wav";
    // The engine really opens this file and fails on its content, so the error takes the full way
    // from the engine, unlike in the test before.
    writeTestFile(download, QByteArray(4096, 'x')); // nothing the engine can play
    const SongAudioSrc_c stream = audio(MySrcType_e::UrlLink, kNowhere + "a.mp3");
    QVERIFY(wait(r.src.audioCache().addUse(SourceResolver::srcKeyOf(stream),
                                           MySrcPlain_c(download, MySrcInfo_c(MySrcType_e::Local)))));
    int errors = 0;
    r.store.onError = [&](bool engineError) {
        ++errors;
        return answerWith(std::pair{engineError, false}); // given up, as the store does on a final error
    };
    // The file exists, so opening it succeeds; that it cannot be played is found out only by the
    // engine afterwards.
    QVERIFY(r.open({stream}));
    QCOMPARE(r.playingKind(), MySrcType_e::Local);
    // The error must have arrived before the clock moves, because the handling delay starts with
    // it. Advancing earlier would pass no time for it.
    QTRY_VERIFY_WITH_TIMEOUT(r.player.errorSid(), 10000);
    m_clock->advance(100);
    QTRY_COMPARE(errors, 1);
    QTRY_VERIFY(!r.player.errorSid());
    QVERIFY(QFileInfo::exists(download));
    QCOMPARE(log.count(MyLogLevel::WARNING, QStringLiteral("删除音乐缓存")), 0);
}

void AudioPlayerOpenTest::newestOpeningWins_data()
{
    QTest::addColumn<bool>("olderResolves"); // the older song's cloud source resolves, else it fails
    QTest::newRow("the older resolution arrives late") << true;
    QTest::newRow("the older resolution fails late, a file comes next") << false;
}

// Two openings overlap: the older one is still resolving when the user picks another
// song. Whatever its resolution brings, it opens nothing over the newer song.
void AudioPlayerOpenTest::newestOpeningWins()
{
    QFETCH(bool, olderResolves);
    Rig r;
    const QString older = m_dir.filePath("older.wav");
    const QString newer = m_dir.filePath("newer.wav");
    // The folder lives as long as the fixture and QFile::copy does not overwrite, so the second
    // data row reuses the files of the first.
    for (const QString &f : {older, newer})
        if (!QFileInfo::exists(f))
            QVERIFY(QFile::copy(m_wav, f));
    r.playlist.resolver = [olderResolves, older](SongAudioSrc_c) -> QCoro::Task<IPlayerPlaylistPort::Resolved> {
        // Sleeping on the manual clock holds the resolution back until the test advances 100 ms,
        // so the overlap does not depend on timing.
        co_await Clock::sleep(std::chrono::milliseconds(100));
        if (!olderResolves)
            co_return IPlayerPlaylistPort::Resolved{std::nullopt, false};
        co_return IPlayerPlaylistPort::Resolved{SongSrcCacheValue_c{0, {audio(MySrcType_e::Local, older)}, {}}, true};
    };
    int errors = 0;
    r.store.onError = [&](bool) {
        ++errors;
        return answerWith(std::nullopt);
    };
    // The playable file after the cloud source is the trap for the failing row: an opening that
    // simply went on to its next source would play it over the newer song.
    const QList<SongAudioSrc_c> olderSources{audio(MySrcType_e::MyId, QStringLiteral("abc")),
                                             audio(MySrcType_e::Local, older)};
    r.playlist.song = std::make_shared<const SongEntity_c>(SongEntity_c(1, "晴天", "周杰伦", std::nullopt, {}, olderSources));
    // Called directly rather than through open(), which would wait for the result. The task is
    // kept in a variable because it is still suspended and is awaited further down.
    auto first = r.player.resetSource(1, olderSources, {}, "周杰伦", std::nullopt, "晴天", MyAudioQuality_e::HQ);
    QTRY_COMPARE(r.playlist.resolvedTexts, QStringList{"abc"}); // waiting for its resolution

    const QList<SongAudioSrc_c> newerSources{audio(MySrcType_e::Local, newer)};
    r.playlist.song = std::make_shared<const SongEntity_c>(SongEntity_c(2, "七里香", "周杰伦", std::nullopt, {}, newerSources));
    QVERIFY(wait(r.player.resetSource(2, newerSources, {}, "周杰伦", std::nullopt, "七里香", MyAudioQuality_e::HQ)));
    QCOMPARE(r.playingPath(), newer);

    // Lets the older resolution finish only after the newer song is playing. Its opening then has
    // to return false and leave path, source list and index to the newer one.
    m_clock->advance(100);
    QVERIFY(!wait(std::move(first)));
    QCOMPARE(r.playingPath(), newer);
    // the engine takes the file in on its own thread: on a loaded machine it may not have yet
    QTRY_COMPARE_WITH_TIMEOUT(r.player.mkPlayer()->propertyString("path"), std::optional<QString>(newer), 30000);
    QVERIFY(PlayerTestAccess::audioSrcList(r.player) && *PlayerTestAccess::audioSrcList(r.player) == newerSources);
    QCOMPARE(r.player.audioSrcIndex(), 0);
    // Enough time for the error handling to ask the store. None may be pending, since an opening
    // that was overtaken is not a playback error.
    m_clock->advance(100);
    QCOMPARE(errors, 0);
}

// A source the playlist store resolves opens as the stream it gives.
void AudioPlayerOpenTest::serviceResolvedStreamPlays()
{
    m_fake->on("/cloud.wav", FakeReply::bytes(m_wavBytes, "audio/wav"));
    Rig r;
    const QString url = m_fake->url("/cloud.wav");
    // The address is captured by value, and the answer replaces the cloud id by a MyCos source,
    // whose kind decides the headers that are sent.
    r.playlist.resolver = [url](SongAudioSrc_c) -> QCoro::Task<IPlayerPlaylistPort::Resolved> {
        co_return IPlayerPlaylistPort::Resolved{
            SongSrcCacheValue_c{0, {SongAudioSrc_c(url, SongAudioSrcInfo_c(MySrcType_e::MyCos))}, {}}, true};
    };
    QVERIFY(r.open({audio(MySrcType_e::MyId, QStringLiteral("abc"))}));
    QCOMPARE(r.playlist.resolvedTexts, QStringList{"abc"});
    QCOMPARE(r.playingPath(), url);
    QTRY_COMPARE_WITH_TIMEOUT(r.player.state(), WvnAudioState_e::Completed, 10000);
    // The Origin header shows that the resolved source's kind was applied, as the plain id names
    // neither an address nor headers.
    QCOMPARE(m_fake->requestsTo("/cloud.wav").last().header("Origin"), (MyUrl_e::myWebOrigin + "/").toUtf8());
}

// A packed asset is handed to the engine from memory, never cached.
void AudioPlayerOpenTest::assetOpensFromMemory()
{
    Rig r;
    // A picture will do, since only what the engine is handed is checked, not whether it can be
    // heard.
    QVERIFY(r.open({audio(MySrcType_e::Asset, QStringLiteral("assets/images/music_icon.png"))}));
    const QVariantList playlist = r.player.mkPlayer()->propertyNode("playlist").toList();
    QCOMPARE(playlist.size(), 1);
    // The playlist entry is a data URL with the content inside it, so the engine has no file path
    // to open.
    QVERIFY(playlist.first().toMap().value("filename").toString().startsWith(QStringLiteral("data://")));
    QVERIFY(!r.player.audioLockCache());
}

WVN_TEST_MAIN(AudioPlayerOpenTest)
#include "audio_player_open_test.moc"
