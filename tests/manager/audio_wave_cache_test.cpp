// test-label: media
#include "quillon/util/logger.h"
#include "support/test_support.h"
#include "support/wait.h"

#include "database/manager/database.h"
#include "database/sql/audio_wave.h"
#include "fakes/fake_service.h"
#include "manager/audio_wave_cache.h"
#include "manager/ffmpeg_helper.h"
#include "manager/net_manager.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "support/media_fixture.h"

#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

// Tests count requests on this path, so a count of 0 means no wave was reported to the service.
constexpr const char *kPostPath = "/api/media/add/audio_wave";

// Builds a wave with one column per entry, so width is the length of the list. maxPoint only rises
// from the constructor's value, so a list of zeros leaves that value in place.
WvnAudioWaveImage_c waveOf(QList<qint64> list, int height = 512)
{
    WvnAudioWaveImage_c w(height, int(list.size()));
    w.list = list;
    for (qint64 v : list)
        w.maxPoint = std::max(w.maxPoint, v);
    return w;
}

// A read that yields no value gives an empty list, so callers can compare sizes directly.
// cleanup() calls it only for the waiting and drops the rows.
QList<AudioWaveDBEntityDB> allRows()
{
    // each read is one round trip through the worker: writes started earlier are done
    for (int i = 0; i < 3; ++i)
        wait(WvnDataBase::audioWave().findAll());
    return wait(WvnDataBase::audioWave().findAll()).value_or(QList<AudioWaveDBEntityDB>());
}

} // namespace

// Checks the wave cache at its three levels: the wave record and its JSON, the map in memory, and
// getAudioWave() with its database rows and its report to a service. The database is opened once
// and cleared before each test, while the fake service is rebuilt each time. Each test makes its
// own cache, so nothing remembered in memory carries over to the next one.
class AudioWaveCacheTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void record();
    void pixels();
    void mapTrims();
    void refusals_data();
    void refusals();
    void storedRowsFirst();
    void drawStoresAndReports();
    void overlappingRequestsDrawOnce();

private:
    // Owns the folder that holds m_song; the file is removed when this object goes.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeService> m_fake;
    QString m_song;
};

void AudioWaveCacheTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
    FFMpegHelper::to().initialize();
    m_dir = std::make_unique<QTemporaryDir>();
    // The non-ASCII name takes the path through media creation here and through the drawing tests
    // later.
    m_song = m_dir->filePath("三秒.flac");
    QVERIFY(makeMedia(m_song, toneInput(3)));
    QCoro::waitFor(WvnGlobalUtil_c::initDeviceInfo());
}

void AudioWaveCacheTest::init()
{
    // Rows left by an earlier test would break the exact row counts and could answer a request
    // that is meant to draw.
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    m_fake = std::make_unique<FakeService>();
    m_fake->on(kPostPath, FakeReply::envelope(2000));
    // The reset comes before the prefix is set, because it would otherwise put the default address
    // back over the fake one.
    MyUrl_e::resetToDefaults();
    MyUrl_e::myUrl_prefix = m_fake->prefix();
    WvnNetManager_c::resetForTests();
}

void AudioWaveCacheTest::cleanup()
{
    // Lets database writes started by the test finish before the next init() clears the tables.
    allRows();
    WvnNetManager_c::resetForTests();
    // The address is restored before the fake goes, so it never points at a service that no longer
    // exists.
    MyUrl_e::resetToDefaults();
    m_fake.reset();
}

void AudioWaveCacheTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void AudioWaveCacheTest::record()
{
    QCOMPARE(JsonHelper::dump(WvnAudioWaveImage_c().toJson()), QStringLiteral("{}"));
    const WvnAudioWaveImage_c w = waveOf({0, 3, 7});
    // The exact text is compared, so the order of the fields counts as well as their values.
    QCOMPARE(w.toJsonStr(), QStringLiteral(R"({"height":512,"width":3,"list":[0,3,7],"maxPoint":7})"));
    QVERIFY(WvnAudioWaveImage_c::fromJsonStr(w.toJsonStr()) == w);

    // Capturing starts here so that the next read can show that an empty object is valid input and
    // logs nothing.
    LogCapture logs;
    const WvnAudioWaveImage_c none = WvnAudioWaveImage_c::fromJsonStr("{}");
    QVERIFY(none.isEmpty());
    QCOMPARE(none.maxPoint, 1);
    QCOMPARE(logs.records.size(), 0);
    // the list reader takes integers in texts (also hexadecimal) and skips the rest
    const auto mixed = WvnAudioWaveImage_c::fromJsonStr(R"({"width":4,"list":["3","0x10",2.5,"x",5]})");
    // "3" gives 3 and "0x10" gives 16, while 2.5 and "x" are dropped. The three values left stand
    // although the text says width 4.
    QCOMPARE(mixed.list, (QList<qint64>{3, 16, 5}));
    QVERIFY(WvnAudioWaveImage_c::fromJsonStr("not json").isEmpty());
    QVERIFY(WvnAudioWaveImage_c::fromJsonStr(R"({"list":{"a":1}})").isEmpty());
    // Counted since the capture began: the mixed list, the broken text and the object in place of
    // a list give two errors in total.
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("json 解析错误")), 2);
}

void AudioWaveCacheTest::pixels()
{
    // 3 columns, 2 rows: transparent black counts for nothing, anything else for one
    const uchar rgba[] = {0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 1, //
                          0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0};
    // Height comes first, then width: 2 rows of 3 columns.
    WvnAudioWaveImage_c w(2, 3);
    // 12 is the bytes in one row, 3 pixels of 4 bytes. Column 0 is all zero, column 1 has one
    // non-zero pixel and column 2 has two, one with only alpha 1 and one with only blue or green
    // set, which gives 0, 1, 2.
    w.init(rgba, 12);
    QCOMPARE(w.list, (QList<qint64>{0, 1, 2}));
    QCOMPARE(w.maxPoint, 2);
    const QByteArray clear(4 * 5 * 4, '\0');
    WvnAudioWaveImage_c blank(4, 5);
    blank.init(clear);
    QCOMPARE(blank.list, (QList<qint64>{0, 0, 0, 0, 0}));
    // A blank picture still has a maxPoint of 1, not 0.
    QCOMPARE(blank.maxPoint, 1);
}

void AudioWaveCacheTest::mapTrims()
{
    WvnAudioWaveCache_c cache;
    for (int i = 0; i < 100; ++i)
        cache.remember(QString::number(i), waveOf({i}));
    QCOMPARE(cache.cachedCount(), 100);
    cache.remember("0", waveOf({42})); // a known key keeps its place
    QCOMPARE(cache.cachedKeys().first(), QStringLiteral("0"));
    // The 101st key triggers a cut to 75 entries: the oldest 26, "0" to "25", go and "26" to "100"
    // stay. Rewriting "0" above did not save it.
    cache.remember("100", waveOf({1}));
    QCOMPARE(cache.cachedCount(), 75);
    QCOMPARE(cache.cachedKeys().first(), QStringLiteral("26"));
    QCOMPARE(cache.cachedKeys().last(), QStringLiteral("100"));
    QVERIFY(!cache.cached("25"));
    QCOMPARE(cache.cached("26")->list, (QList<qint64>{26}));
}

void AudioWaveCacheTest::refusals_data()
{
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<int>("openedKind");
    QTest::addColumn<QString>("opened"); // "<song>": the real file
    // 900000 ms is 15 × 60 × 1000, so the upper limit itself is refused. This row and the next use
    // the real file, which leaves the length as the only reason.
    QTest::newRow("exactly 15 minutes") << qint64(900000) << int(MySrcType_e::Local) << "<song>";
    QTest::newRow("under a second") << qint64(999) << int(MySrcType_e::Local) << "<song>";
    // From here the length is acceptable, so the opened source alone must cause the refusal.
    QTest::newRow("a stream, not a local file") << qint64(3000) << int(MySrcType_e::UrlLink) << "http://h.test/a.mp3";
    QTest::newRow("no path") << qint64(3000) << int(MySrcType_e::Local) << "";
}

void AudioWaveCacheTest::refusals()
{
    QFETCH(qint64, durationMs);
    QFETCH(int, openedKind);
    QFETCH(QString, opened);
    if (opened == "<song>")
        opened = m_song;
    WvnAudioWaveCache_c cache;
    const SongAudioSrc_c audio(m_song, SongAudioSrcInfo_c(MySrcType_e::Local));
    const SongAudioSrc_c openedSrc(opened, SongAudioSrcInfo_c(MySrcType_e(openedKind)));
    // The requested source is the real local song in every row; only the opened source and the
    // length vary.
    QVERIFY(!wait(cache.getAudioWave(SongEntity_c(), audio, openedSrc, durationMs)));
    QCOMPARE(cache.cachedCount(), 0);
    QCOMPARE(allRows().size(), 0);
    QCOMPARE(m_fake->count(kPostPath), 0);
}

// A stored row of the key or of a digest is used; an empty one is skipped; nothing is drawn.
void AudioWaveCacheTest::storedRowsFirst()
{
    SongAudioSrcInfo_c info(MySrcType_e::Webdav);
    // The request has the digest in capitals while row "b" stores it in lower case, so the match
    // must not depend on case.
    info.hash_md5 = QStringLiteral("ABCDEF0123456789ABCDEF0123456789");
    const SongAudioSrc_c audio(QStringLiteral("dav-file"), info);
    const QString key = SongEntity_c::audioSrcToKey(audio);
    const WvnAudioWaveImage_c stored = waveOf({1, 2, 3, 4});
    // Row "a" has the right key but an empty wave, so the search must go on. Row "b" has another
    // key and can be found only through its digest.
    QVERIFY(wait(WvnDataBase::audioWave().sets(
        {AudioWaveDBEntityDB::fromCreate("a", key, "{}", 3000, std::nullopt, std::nullopt, std::nullopt),
         AudioWaveDBEntityDB::fromCreate("b", "other", stored.toJsonStr(), 3000, info.hash_md5->toLower(),
                                         std::nullopt, std::nullopt)})));

    WvnAudioWaveCache_c cache;
    // The opened file does not exist, so a returned wave can only come from the stored row.
    const SongAudioSrc_c opened(m_dir->filePath("not-there.flac"), SongAudioSrcInfo_c(MySrcType_e::LocalCache));
    const auto wave = wait(cache.getAudioWave(SongEntity_c(), audio, opened, 3000));
    QVERIFY(wave);
    QVERIFY(*wave == stored);
    // The wave is remembered under the key that was asked for, not under "other", where it was
    // found.
    QVERIFY(cache.cached(key) == stored);
    QCOMPARE(m_fake->count(kPostPath), 0);
    QCOMPARE(allRows().size(), 2);
}

void AudioWaveCacheTest::drawStoresAndReports()
{
    SongAudioSrcInfo_c info(MySrcType_e::Local, 12345);
    info.hash_md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    const SongAudioSrc_c audio(m_song, info);
    SongAudioSrc_c opened = audio;
    // The two sources differ only in size, 12345 against 777, so the stored row shows which one
    // was used.
    opened.info->size = 777;
    SongEntity_c song(5, "三秒", "歌手");

    WvnAudioWaveCache_c cache;
    const auto wave = wait(cache.getAudioWave(song, audio, opened, 3400));
    QVERIFY(wave);
    QCOMPARE(wave->width, 30);
    const QString key = SongEntity_c::audioSrcToKey(audio);

    // Reading through allRows() lets the write of the new wave finish before the row is checked.
    const auto rows = allRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].audioSrcKey, key);
    QCOMPARE(rows[0].audioSrc, audio.toString());
    QCOMPARE(rows[0].duration, qint64(3400));
    QCOMPARE(rows[0].size, qint64(777)); // the opened file's size first
    QCOMPARE(rows[0].hash1, *info.hash_md5);
    QVERIFY(WvnAudioWaveImage_c::fromJsonStr(rows[0].info.data.value_or(QString())) == *wave);

    // The report may arrive after the wave is returned, so the count is polled instead of read
    // once.
    QTRY_COMPARE(m_fake->count(kPostPath), 1);
    const QUrlQuery form = m_fake->requestsTo(kPostPath).first().form();
    QCOMPARE(form.queryItemValue("audio_src_key", QUrl::FullyDecoded), key);
    QCOMPARE(form.queryItemValue("duration"), QStringLiteral("3400"));
    QCOMPARE(form.queryItemValue("size"), QStringLiteral("777"));
    QCOMPARE(form.queryItemValue("audio_src", QUrl::FullyDecoded), audio.toString());
    QCOMPARE(form.queryItemValue("audio_src_hash1"), *info.hash_md5);
    // Only one digest is known; the field for the other is left out, not sent empty.
    QVERIFY(!form.hasQueryItem("audio_src_hash2"));
    QCOMPARE(form.queryItemValue("info", QUrl::FullyDecoded), song.info.toString());
    QVERIFY(WvnAudioWaveImage_c::fromJsonStr(form.queryItemValue("src", QUrl::FullyDecoded)) == *wave);

    // once made, the same song is answered from memory
    QVERIFY(wait(cache.getAudioWave(song, audio, opened, 3400)) == wave);
    QCOMPARE(allRows().size(), 1);
    QCOMPARE(m_fake->count(kPostPath), 1);
}

void AudioWaveCacheTest::overlappingRequestsDrawOnce()
{
    const SongAudioSrc_c audio(m_song, SongAudioSrcInfo_c(MySrcType_e::Local));
    WvnAudioWaveCache_c cache;
    // Both requests are made before either is waited for, so the second can meet the first still
    // under way. Waiting in between would only test the answer from memory.
    auto first = cache.getAudioWave(SongEntity_c(), audio, audio, 3000);
    auto second = cache.getAudioWave(SongEntity_c(), audio, audio, 3000);
    const auto a = wait(std::move(first));
    const auto b = wait(std::move(second));
    QVERIFY(a && b);
    QVERIFY(*a == *b);
    // One row and one report for two requests show that the work was shared, which equal waves
    // alone would not prove.
    QCOMPARE(allRows().size(), 1);
    QTRY_COMPARE(m_fake->count(kPostPath), 1);
}

WVN_TEST_MAIN(AudioWaveCacheTest)
#include "audio_wave_cache_test.moc"
