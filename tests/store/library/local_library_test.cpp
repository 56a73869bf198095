// test-label: library
// test-timeout: 600
#include "quillon/util/logger.h"
#include "support/failing_vfs.h"
#include "support/file_fixture.h"
#include "support/scan_drain.h"
#include "support/media_fixture.h"
#include "support/test_support.h"
#include "support/wait.h"

#include "database/manager/database.h"
#include "database/sql/local_song.h"
#include "database/sql/song_hash.h"
#include "manager/media_coder.h"
#include "manager/media_probe.h"
#include "quillon/util/global_util.h"
#include "quillon/util/json.h"
#include "quillon/util/settings_rows.h"
#include "store/library/local_library.h"

#include <QCryptographicHash>
#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QSet>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <sys/resource.h>
#include <unistd.h>

namespace {

QString fileDigest(const QString &path, QCryptographicHash::Algorithm algorithm)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(algorithm);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

QMap<QString, QString> namesByPath(const QList<SongEntity_c> &songs, const QString &base)
{
    QMap<QString, QString> out;
    for (const auto &s : songs)
        out.insert(s.audio.first().src.mid(base.size() + 1), s.name);
    return out;
}

QMap<QString, qint64> sidsByPath(const QList<SongEntity_c> &songs)
{
    QMap<QString, qint64> out;
    for (const auto &s : songs)
        out.insert(s.audio.first().src, s.sid);
    return out;
}

QList<SongEntity_c> storedSongs()
{
    QList<SongEntity_c> out;
    const auto rows = wait(WvnDataBase::localSong().findAll());
    if (rows)
        for (const auto &r : *rows)
            out << *r.data();
    return out;
}

} // namespace

class LocalLibraryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void firstScanFindsTheSet();
    void manyFilesInChunks();
    void scanByTheTool();
    void sizeLimitKeepsSmallFilesOut();
    void incrementalRescan();
    void fullRescanGivesNewSids();
    void cacheLoad();
    void secondLoadOnlyReports();
    void noRootsLeavesTheRows();
    void volumesWithoutFolders();
    void findBySystemEmptiesTheList();
    void summarySaysWhatWasSkipped();
    void missingFolderKeepsItsSongs();
    void failedSaveKeepsTheStoredList();
    void songLeavingWhileProbed();
    void rowsMadeAheadServeOnlyEqualSongs();
    void songChangedBeforeTheWriteIsStored();
    void firstScanStoresTheListAsItEnds();
    void probeWorkersGetTheirPriorityBack();
    void digestsThroughTheScan();
    void digestTable();
    void digestSizeLimit();
    void configurationRoundTrip();

private:
    LocalLibrary::LoadOptions scanOptions(bool increment);
    bool scan(bool increment, SongHashCalcType_e hash = SongHashCalcType_e::None);
    void useTree(double limit = -1.0);

    QTemporaryDir m_dir;
    QString m_media; // generated once
    QString m_music; // the tree of each test
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<LocalLibrary> m_lib;
    QList<std::optional<QList<SongEntity_c>>> m_updates;
};

void LocalLibraryTest::initTestCase()
{
    FailingVfs::install(); // a test makes the disk refuse writes
    QVERIFY(wait(WvnDataBase::initDataBase()));
    m_media = m_dir.filePath("media");
    const QStringList tags{"-metadata", "title=晴天", "-metadata", "artist=周杰伦 / 费玉清;方文山", "-metadata",
                           "album=叶惠美", "-metadata", "track=3"};
    const QStringList tags2{"-metadata", "title=七里香", "-metadata", "artist=周杰伦", "-metadata", "album=叶惠美",
                            "-metadata", "track=1"};
    QVERIFY(makeMedia(m_media + "/qt.mp3", toneInput(2) + tags + QStringList{"-c:a", "libmp3lame", "-b:a", "64k"}));
    QVERIFY(makeMedia(m_media + "/qlx.mp3", toneInput(2) + tags2 + QStringList{"-c:a", "libmp3lame", "-b:a", "64k"}));
    QVERIFY(makeMedia(m_media + "/plain.mp3", toneInput(1) + QStringList{"-c:a", "libmp3lame", "-b:a", "32k"}));
    // above 500 KB: six seconds of 16-bit mono
    QVERIFY(makeMedia(m_media + "/big.wav", toneInput(6) + QStringList{"-ac", "1", "-ar", "44100"}));
    QVERIFY(QFileInfo(m_media + "/big.wav").size() > 512000);
    QVERIFY(QFileInfo(m_media + "/qt.mp3").size() < 300000);
}

void LocalLibraryTest::cleanupTestCase()
{
    drainScanWork();
    WvnDataBase::closeForTests();
}

void LocalLibraryTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    m_lib = std::make_unique<LocalLibrary>();
    m_updates.clear();
    m_music = m_dir.filePath("music");
    QDir(m_music).removeRecursively();
}

void LocalLibraryTest::cleanup()
{
    drainScanWork();
    m_lib.reset();
    Clock::install(nullptr);
    m_clock.reset();
}

// music/ with overlapping folders, an ignored folder beside a kept one, a link loop,
// unsupported and broken files and Chinese names.
void LocalLibraryTest::useTree(double limit)
{
    const QList<QPair<QString, QString>> files{
        {"qt.mp3", "晴天.mp3"},         {"qlx.mp3", "七里香.mp3"}, {"big.wav", "sub/big.wav"},
        {"plain.mp3", "sub/深/无题.mp3"}, {"plain.mp3", "Live/live.mp3"}, {"plain.mp3", "Live2/live2.mp3"}};
    for (const auto &[from, to] : files) {
        QDir().mkpath(QFileInfo(m_music + "/" + to).absolutePath());
        QVERIFY(QFile::copy(m_media + "/" + from, m_music + "/" + to));
    }
    writeTestFile(m_music + "/notes.txt", "text");
    writeTestFile(m_music + "/broken.mp3", "this is not audio\n");
    QVERIFY(QFile::link(m_music, m_music + "/sub/loop"));
    WvnLocalFileConfig_c &c = m_lib->localFileConfig.edit();
    c.paths = {m_music, m_music + "/sub"};
    c.ignorePaths = {m_music + "/Live"};
    c.limitSize = limit;
}

LocalLibrary::LoadOptions LocalLibraryTest::scanOptions(bool increment)
{
    LocalLibrary::LoadOptions o;
    o.incrementScan = increment;
    o.onUpdateList = [this](const std::optional<QList<SongEntity_c>> &songs) { m_updates << songs; };
    return o;
}

bool LocalLibraryTest::scan(bool increment, SongHashCalcType_e hash)
{
    return wait(m_lib->load_localSongs(hash, true, false, scanOptions(increment)));
}

void LocalLibraryTest::firstScanFindsTheSet()
{
    useTree();
    QVERIFY(scan(false));
    const QMap<QString, QString> expected{{"晴天.mp3", "晴天"},     {"七里香.mp3", "七里香"}, {"sub/big.wav", "big"},
                                          {"sub/深/无题.mp3", "无题"}, {"Live2/live2.mp3", "live2"}};
    QCOMPARE(namesByPath(m_lib->localSongsList.song, m_music), expected);
    // sorted by name (pinyin): big, live2, 七里香 (qi), 晴天 (qing), 无题 (wu)
    QStringList names;
    for (const auto &s : m_lib->localSongsList.song)
        names << s.name;
    QCOMPARE(names, (QStringList{"big", "live2", "七里香", "晴天", "无题"}));
    QCOMPARE(m_lib->localSongsList.pid, 101);
    QVERIFY(m_lib->localSongsList.songAvailable);
    QVERIFY(!m_lib->isLoadingLocalSongs());
    // progress: every regular file seen once (the loop ends; the ignored folder is not walked),
    // the accepted ones probed
    QCOMPARE(m_lib->scanFilesSeen(), 7);
    QCOMPARE(m_lib->scanFilesToProbe(), 6); // the broken file is probed and gives no song
    QCOMPARE(m_lib->scanFilesProbed(), 6);
    // the list as it changed, and the final list last
    QVERIFY(m_updates.size() >= 2);
    QVERIFY(!m_updates.first());
    QCOMPARE(m_updates.last()->size(), 5);
    // written in one go
    QCOMPARE(storedSongs().size(), 5);

    // categories: the scan maps the songs, and the lists are made when asked for
    for (WvnSongsCategory_c *c : {&m_lib->folderCategory, &m_lib->artistCategory, &m_lib->albumCategory}) {
        QVERIFY(c->isLoaded() && c->names().isEmpty());
        c->fileFrom(m_lib->localSongsList.song);
    }
    const SongEntity_c &qt = *std::find_if(m_lib->localSongsList.song.cbegin(), m_lib->localSongsList.song.cend(),
                                           [](const SongEntity_c &s) { return s.name == "晴天"; });
    QCOMPARE(qt.artist, QStringLiteral("周杰伦 / 费玉清;方文山"));
    QCOMPARE(qt.info.track, std::optional<qint64>(3));
    // names in the order of the (sorted) list: big, live2, 七里香, 晴天, 无题
    QCOMPARE(m_lib->folderCategory.names(),
             (QStringList{m_music + "/sub", m_music + "/Live2", m_music, m_music + "/sub/深"}));
    // 七里香 comes before 晴天
    QCOMPARE(m_lib->artistCategory.names(), (QStringList{"周杰伦", "周杰伦/费玉清;方文山", "费玉清", "方文山"}));
    QCOMPARE(m_lib->artistCategory.songsOf("周杰伦").size(), 2);
    QStringList album;
    for (const auto &s : m_lib->albumCategory.songsOf("叶惠美"))
        album << s.name;
    QCOMPARE(album, (QStringList{"七里香", "晴天"}));
    // the stored maps name the list's sids
    const auto folders = JsonHelper::parse(*wait(ISettingsRowsPort::get()->getRow(1100006)));
    QCOMPARE(int(folders.size()), 5);
    QVERIFY(folders.contains(QString::number(qt.sid).toStdString()));
}

// Hundreds of files are read in chunks while the walk goes on: none is lost or read
// twice where chunks meet, and each folder keeps its files in walking order.
void LocalLibraryTest::manyFilesInChunks()
{
    QStringList inB;
    for (int i = 0; i < 600; ++i) {
        const QString name = QStringLiteral("%1").arg(i, 3, 10, QChar(u'0'));
        const QString folder = m_music + u'/' + QChar(u'A' + i % 3);
        QDir().mkpath(folder);
        QVERIFY(QFile::copy(m_media + "/plain.mp3", folder + u'/' + name + ".mp3"));
        if (i % 3 == 1)
            inB << name;
    }
    writeTestFile(m_music + "/B/299 broken.mp3", "not audio\n");
    WvnLocalFileConfig_c &c = m_lib->localFileConfig.edit();
    c.paths = {m_music};
    c.limitSize = -1;
    QVERIFY(scan(false));
    QCOMPARE(m_lib->localSongsList.song.size(), 600);
    QCOMPARE(m_lib->lastScan().unreadable, 1);
    QCOMPARE(m_lib->scanFilesProbed(), 601);
    m_lib->folderCategory.fileFrom(m_lib->localSongsList.song);
    QCOMPARE(m_lib->folderCategory.names(), (QStringList{m_music + "/A", m_music + "/B", m_music + "/C"}));
    QStringList names;
    for (const SongEntity_c &s : m_lib->folderCategory.songsOf(m_music + "/B"))
        names << s.name;
    QCOMPARE(names, inB);
    QCOMPARE(storedSongs().size(), 600);

    QVERIFY(scan(true));
    QCOMPARE(m_lib->scanFilesToProbe(), 0);
    QCOMPARE(m_lib->localSongsList.song.size(), 600);
}

// With ffprobe as the way for local files nothing is read during the walk; the scan
// gives the same songs.
void LocalLibraryTest::scanByTheTool()
{
    useTree();
    QVERIFY(scan(false));
    const auto inProcess = namesByPath(m_lib->localSongsList.song, m_music);
    WvnMediaCoder_c::to().setLocalProbe(WvnMediaCoder_c::LocalProbe_e::Tool);
    const auto restore = qScopeGuard([] { WvnMediaCoder_c::to().setLocalProbe(WvnMediaCoder_c::LocalProbe_e::InProcess); });
    QVERIFY(scan(false));
    QCOMPARE(namesByPath(m_lib->localSongsList.song, m_music), inProcess);
    QCOMPARE(m_lib->lastScan().unreadable, 1);
    QCOMPARE(storedSongs().size(), inProcess.size());
}

void LocalLibraryTest::sizeLimitKeepsSmallFilesOut()
{
    useTree(512000);
    QVERIFY(scan(false));
    QCOMPARE(namesByPath(m_lib->localSongsList.song, m_music).keys(), QStringList{"sub/big.wav"});
    QCOMPARE(m_lib->scanFilesToProbe(), 1);
}

void LocalLibraryTest::incrementalRescan()
{
    useTree();
    QVERIFY(scan(false));
    const auto before = sidsByPath(m_lib->localSongsList.song);

    // nothing changed: nothing probed (the unreadable file neither, as it did not change),
    // nothing written
    const auto rowsBefore = wait(WvnDataBase::localSong().findAll());
    QVERIFY(scan(true));
    QCOMPARE(m_lib->scanFilesToProbe(), 0);
    QCOMPARE(m_lib->lastScan().unreadable, 1);
    QCOMPARE(sidsByPath(m_lib->localSongsList.song), before);
    QCOMPARE(wait(WvnDataBase::localSong().findAll())->first().info.changeTime, rowsBefore->first().info.changeTime);

    // removed, moved, added and re-tagged files
    QVERIFY(QFile::remove(m_music + "/sub/big.wav"));
    QVERIFY(QFile::rename(m_music + "/sub/深/无题.mp3", m_music + "/Live2/无题.mp3"));
    QVERIFY(QFile::copy(m_media + "/plain.mp3", m_music + "/sub/新歌.mp3"));
    QVERIFY(QFile::remove(m_music + "/七里香.mp3"));
    QVERIFY(makeMedia(m_music + "/七里香.mp3", toneInput(1) + QStringList{"-metadata", "title=七里香(新)"}));
    QVERIFY(scan(true));
    QCOMPARE(m_lib->scanFilesToProbe(), 3);
    const auto after = sidsByPath(m_lib->localSongsList.song);
    QCOMPARE(after.size(), 5);
    QVERIFY(!after.contains(m_music + "/sub/big.wav"));
    QVERIFY(!after.contains(m_music + "/sub/深/无题.mp3"));
    QVERIFY(after.contains(m_music + "/Live2/无题.mp3"));
    QVERIFY(after.contains(m_music + "/sub/新歌.mp3"));
    QCOMPARE(after.value(m_music + "/晴天.mp3"), before.value(m_music + "/晴天.mp3"));
    QCOMPARE(after.value(m_music + "/七里香.mp3"), before.value(m_music + "/七里香.mp3")); // probed again, same sid
    QCOMPARE(namesByPath(m_lib->localSongsList.song, m_music).value("七里香.mp3"), QStringLiteral("七里香(新)"));
    QCOMPARE(sidsByPath(storedSongs()), after);
    // categories reload from the stored maps on their next use
    QVERIFY(!m_lib->folderCategory.isLoaded());

    // the unreadable file, now audio, is probed again and becomes a song
    QVERIFY(QFile::remove(m_music + "/broken.mp3"));
    QVERIFY(QFile::copy(m_media + "/plain.mp3", m_music + "/broken.mp3"));
    QVERIFY(scan(true));
    QCOMPARE(m_lib->scanFilesToProbe(), 1);
    QCOMPARE(m_lib->lastScan().unreadable, 0);
    QVERIFY(sidsByPath(m_lib->localSongsList.song).contains(m_music + "/broken.mp3"));
}

void LocalLibraryTest::fullRescanGivesNewSids()
{
    MyRandom::get().seed(11);
    useTree();
    QVERIFY(scan(false));
    const auto before = sidsByPath(m_lib->localSongsList.song);
    QVERIFY(scan(false));
    QCOMPARE(m_lib->scanFilesToProbe(), 5); // every song; the unreadable file did not change
    const auto after = sidsByPath(m_lib->localSongsList.song);
    QCOMPARE(after.keys(), before.keys());
    QVERIFY(after.values() != before.values());
}

void LocalLibraryTest::cacheLoad()
{
    LocalLibrary::LoadOptions cacheOnly;
    cacheOnly.doScan = false;
    QVERIFY(!wait(m_lib->load_localSongs(SongHashCalcType_e::None, false, true, cacheOnly)));
    QVERIFY(m_lib->localSongsList.song.isEmpty());

    useTree();
    m_lib->localFileConfig.edit().type = WvnLocalFileSortType_e::FileName;
    m_lib->localFileConfig.edit().order = MySortOrder_e::Desc;
    QVERIFY(scan(false));
    const auto scanned = sidsByPath(m_lib->localSongsList.song);

    LocalLibrary other;
    other.localFileConfig.edit() = m_lib->localFileConfig.value();
    QVERIFY(wait(other.load_localSongs(SongHashCalcType_e::None, false, true, cacheOnly)));
    QCOMPARE(sidsByPath(other.localSongsList.song), scanned);
    QStringList files;
    for (const auto &s : other.localSongsList.song)
        files << s.audio.first().src.section('/', -1);
    QCOMPARE(files, (QStringList{"无题.mp3", "晴天.mp3", "七里香.mp3", "live2.mp3", "big.wav"}));
    // loaded once: a second call without force gives the list at once
    QVERIFY(wait(other.load_localSongs(SongHashCalcType_e::None, false, true, cacheOnly)));
}

void LocalLibraryTest::secondLoadOnlyReports()
{
    useTree();
    auto first = m_lib->load_localSongs(SongHashCalcType_e::None, true, false, scanOptions(false));
    QList<SongEntity_c> reported;
    int reports = 0;
    LocalLibrary::LoadOptions second = scanOptions(false);
    second.onUpdateList = [&](const std::optional<QList<SongEntity_c>> &songs) {
        ++reports;
        reported = songs.value_or(QList<SongEntity_c>());
    };
    auto waiting = m_lib->load_localSongs(SongHashCalcType_e::None, true, false, second);
    QVERIFY(m_lib->isLoadingLocalSongs());
    QVERIFY(wait(std::move(first)));
    QCOMPARE(reports, 0);
    const qint64 probed = m_lib->scanFilesProbed();
    m_clock->advance(500);
    QVERIFY(wait(std::move(waiting)));
    QCOMPARE(reports, 1);
    QCOMPARE(sidsByPath(reported), sidsByPath(m_lib->localSongsList.song));
    QCOMPARE(m_lib->scanFilesProbed(), probed);
}

void LocalLibraryTest::noRootsLeavesTheRows()
{
    useTree();
    QVERIFY(scan(false));
    const auto stored = sidsByPath(storedSongs());
    m_lib->localFileConfig.edit().paths.clear();
    m_lib->setScanRoots([] { return std::nullopt; });
    QVERIFY(!scan(false));
    QVERIFY(m_lib->localSongsList.song.isEmpty());
    QCOMPARE(sidsByPath(storedSongs()), stored);
}

void LocalLibraryTest::volumesWithoutFolders()
{
    const QString home = m_dir.filePath("home");
    QDir(home).removeRecursively();
    for (const char *f : {"top.mp3", ".cache/hidden.mp3", "$RECYCLE/x.mp3", "Music/.deep/kept.mp3"}) {
        const QString path = home + "/" + f;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(QFile::copy(m_media + "/plain.mp3", path));
    }
    m_lib->localFileConfig.edit().limitSize = -1;
    m_lib->setScanRoots([home] { return QStringList{home}; });
    QVERIFY(scan(false));
    QCOMPARE(namesByPath(m_lib->localSongsList.song, home).keys(), (QStringList{"Music/.deep/kept.mp3", "top.mp3"}));
}

void LocalLibraryTest::findBySystemEmptiesTheList()
{
    useTree();
    QVERIFY(scan(false));
    m_lib->localFileConfig.edit().findType = WvnLocalFileFindType_e::FastBySystem;
    QVERIFY(scan(true));
    QVERIFY(m_lib->localSongsList.song.isEmpty());
    QVERIFY(storedSongs().isEmpty());
}

void LocalLibraryTest::digestsThroughTheScan()
{
    useTree();
    QList<int> positions;
    LocalLibrary::LoadOptions o = scanOptions(false);
    o.onSuccess = [&](int position, int total) {
        QCOMPARE(total, 5);
        positions << position;
    };
    QVERIFY(wait(m_lib->load_localSongs(SongHashCalcType_e::Increment, true, false, o)));
    QCOMPARE(positions, (QList<int>{0, 1, 2, 3, 4}));
    for (const auto &s : storedSongs()) {
        const auto &info = *s.audio.first().info;
        QCOMPARE(info.hash_md5, std::optional<QString>(fileDigest(s.audio.first().src, QCryptographicHash::Md5)));
        QCOMPARE(info.hash_sha1, std::optional<QString>(fileDigest(s.audio.first().src, QCryptographicHash::Sha1)));
    }
    QCOMPARE(wait(WvnDataBase::songHash().findAll())->size(), 5);
    // songs with digests are left alone
    const auto r = wait(m_lib->load_localSongs(SongHashCalcType_e::Increment, true, false, scanOptions(true)));
    QVERIFY(r);
    QCOMPARE(positions.size(), 5);
}

void LocalLibraryTest::digestTable()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.mp3"), b = dir.filePath("b.mp3"), same = dir.filePath("same.mp3");
    writeTestFile(a, "aaaa");
    writeTestFile(b, "bbbb");
    writeTestFile(same, "1234");
    auto srcs = [](const QStringList &paths) {
        QList<SongAudioSrc_c> out;
        for (const auto &p : paths)
            out << SongAudioSrc_c(p, SongAudioSrcInfo_c(MySrcType_e::Local, -1, 1000));
        return out;
    };
    // a row for `same` with its size but other digests; b's row size is stale
    QList<SongHashEntityDB> rows{SongHashEntityDB::fromCreate(1, "m-same", "s-same", "", same, 4),
                                 SongHashEntityDB::fromCreate(1, "m-old", "s-old", "", b, 99),
                                 SongHashEntityDB::fromCreate(1, "m-nosize", "s-nosize", "", dir.filePath("gone.mp3"), 0)};
    QVERIFY(wait(WvnDataBase::songHash().sets(rows)));

    const QStringList paths{a, QString(b).replace("/b.mp3", "//b.mp3"), same, dir.filePath("gone.mp3"),
                            dir.filePath("missing.mp3"), "", QString(b).replace('/', '\\')};
    QList<int> positions;
    LogCapture logs;
    const auto r = wait(m_lib->calcSongsHash(paths, srcs(paths), {}, SongHashCalcType_e::Increment,
                                             [&](int p, int) { positions << p; }));
    QCOMPARE(r.count, 3); // a, b and b again under its other spelling
    QCOMPARE(positions, (QList<int>{0, 1, 6}));
    QCOMPARE(r.byPosition[0]->md5, fileDigest(a, QCryptographicHash::Md5));
    QCOMPARE(r.byPosition[0]->size, 4);
    QCOMPARE(r.byPosition[1]->sha1, fileDigest(b, QCryptographicHash::Sha1));
    QCOMPARE(r.byPosition[2]->md5, QStringLiteral("m-same")); // size unchanged: the row is trusted
    QCOMPARE(r.byPosition[3]->md5, QStringLiteral("m-nosize")); // no size: trusted unread
    QVERIFY(!r.byPosition[4]);
    QVERIFY(!r.byPosition[5]);
    QCOMPARE(logs.count(MyLogLevel::SEVERE), 0);
    // one row per normalised path, the stale one replaced
    QStringList bPaths{b};
    const auto found = wait(SongHashEntityDB::findByPath(bPaths));
    QCOMPARE(found->first()->hash1, fileDigest(b, QCryptographicHash::Md5));
    QCOMPARE(wait(WvnDataBase::songHash().findAll())->size(), 4);

    QCOMPARE(wait(m_lib->calcSongsHash(paths, srcs(paths), {}, SongHashCalcType_e::None)).count, 0);
}

void LocalLibraryTest::digestSizeLimit()
{
    QTemporaryDir dir;
    const QString atLimit = dir.filePath("limit.flac"), above = dir.filePath("above.flac");
    for (const auto &[path, size] : {std::pair{atLimit, LocalLibrary::maxDigestSize},
                                     std::pair{above, LocalLibrary::maxDigestSize + 1}}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(size)); // sparse
    }
    const QStringList paths{atLimit, above};
    QList<SongAudioSrc_c> sources{SongAudioSrc_c(atLimit, SongAudioSrcInfo_c(MySrcType_e::Local)),
                                  SongAudioSrc_c(above, SongAudioSrcInfo_c(MySrcType_e::Local))};
    const auto r = wait(m_lib->calcSongsHash(paths, sources, {}, SongHashCalcType_e::Increment));
    QCOMPARE(r.count, 1);
    QCOMPARE(r.byPosition[0]->size, LocalLibrary::maxDigestSize);
    QCOMPARE(r.byPosition[0]->md5, fileDigest(atLimit, QCryptographicHash::Md5));
    QVERIFY(!r.byPosition[1]);
}

void LocalLibraryTest::configurationRoundTrip()
{
    WvnLocalFileConfig_c &c = m_lib->localFileConfig.edit();
    QCOMPARE(c.limitSize, 512000.0); // the store's first value
    c.paths = {"/音乐", "/m"};
    c.ignorePaths = {"/m/Live"};
    c.calcHashType = SongHashCalcType_e::Increment;
    m_lib->setLocalSongSort(WvnLocalFileSortType_e::Artist, MySortOrder_e::Desc);
    drainScanWork();
    const QString row = *wait(ISettingsRowsPort::get()->getRow(1100005));
    QVERIFY(row.contains(R"("limitSize":512000.0)"));
    QVERIFY(row.contains(R"("order":1,"type":7,"calcHashType":2)"));

    LocalLibrary other;
    wait(other.initDo());
    QCOMPARE(other.localFileConfig.value(), m_lib->localFileConfig.value());

    // an integer size, as other writers store it, is kept
    QVERIFY(wait(ISettingsRowsPort::get()->setRow(1100005, R"({"paths":["/x"],"limitSize":512000,"fileEXT":[]})")));
    LocalLibrary third;
    wait(third.initDo());
    QCOMPARE(third.localFileConfig->paths, QStringList{"/x"});
    QCOMPARE(third.localFileConfig->limitSize, 512000.0);
    QCOMPARE(third.localFileConfig->fileEXT().size(), 35);
}


void LocalLibraryTest::summarySaysWhatWasSkipped()
{
    // the broken file gives no song; with the minimum size every small file is left out
    useTree();
    QVERIFY(scan(false));
    QCOMPARE(m_lib->lastScan().summary(true), QStringLiteral("扫描完成：新增5首，跳过1个文件（1个无法读取）"));
    QVERIFY(QFile::remove(m_music + "/sub/big.wav"));
    QVERIFY(scan(true));
    QCOMPARE(m_lib->lastScan().summary(true),
             QStringLiteral("扫描完成：新增0首，移除1首，跳过1个文件（1个无法读取）"));
    m_lib->localFileConfig.edit().limitSize = 512000;
    QVERIFY(QFile::copy(m_media + "/big.wav", m_music + "/sub/big.wav"));
    QVERIFY(scan(false));
    QCOMPARE(m_lib->lastScan().summary(true),
             QStringLiteral("扫描完成：新增1首，跳过5个文件（5个小于500KB）。要加入小于500KB的歌曲，"
                            "请在扫描设置中关闭“忽略小于500KB的歌曲”后再扫描"));
    QCOMPARE(m_lib->lastScan().summary(false), QStringLiteral("扫描失败"));
}

void LocalLibraryTest::missingFolderKeepsItsSongs()
{
    useTree();
    QVERIFY(scan(false));
    const auto before = sidsByPath(m_lib->localSongsList.song);
    // the drive is unmounted: its songs stay, stored and shown, and the words say why
    const QString away = m_music + "-away";
    QVERIFY(QDir().rename(m_music, away));
    for (const bool increment : {true, false}) {
        QVERIFY(scan(increment));
        QCOMPARE(sidsByPath(m_lib->localSongsList.song), before);
        QCOMPARE(sidsByPath(storedSongs()), before);
        QCOMPARE(m_lib->lastScan().missingFolders, (QStringList{m_music, m_music + "/sub"}));
        QVERIFY(m_lib->lastScan().summary(true).endsWith(
            QStringLiteral("；未找到文件夹：%1、%1/sub（其中的歌曲已保留）").arg(m_music)));
    }
    // one folder back: the other keeps its songs, the one found is scanned
    QVERIFY(QDir().rename(away, m_music));
    QVERIFY(QDir().rename(m_music + "/sub", away));
    m_lib->localFileConfig.edit().paths = {m_music, away + "/gone"};
    QVERIFY(scan(true));
    QCOMPARE(m_lib->lastScan().missingFolders, QStringList{away + "/gone"});
    QVERIFY(!sidsByPath(m_lib->localSongsList.song).contains(m_music + "/sub/big.wav"));
    QVERIFY(sidsByPath(m_lib->localSongsList.song).contains(m_music + "/晴天.mp3"));
    QVERIFY(QDir().rename(away, m_music + "/sub"));
}

void LocalLibraryTest::failedSaveKeepsTheStoredList()
{
    useTree();
    QVERIFY(scan(false));
    const auto stored = sidsByPath(storedSongs());
    QVERIFY(QFile::remove(m_music + "/sub/big.wav"));
    QVERIFY(QFile::copy(m_media + "/plain.mp3", m_music + "/sub/新歌.mp3"));
    FailingVfs::setFailing(true);
    const bool ok = scan(true);
    FailingVfs::setFailing(false);
    // told as a failure; what shows is what is stored
    QVERIFY(!ok);
    QVERIFY(m_lib->lastScan().saveFailed);
    QCOMPARE(m_lib->lastScan().summary(ok), QStringLiteral("扫描失败：歌曲列表保存失败，列表保持原样"));
    QCOMPARE(sidsByPath(m_lib->localSongsList.song), stored);
    QCOMPARE(sidsByPath(storedSongs()), stored);
    QCOMPARE(sidsByPath(m_updates.last().value_or(QList<SongEntity_c>())), stored);
}

void LocalLibraryTest::songLeavingWhileProbed()
{
    useTree();
    QVERIFY(scan(false));
    // every song changed on disk, so the next scan probes each again
    for (const auto &s : m_lib->localSongsList.song) {
        const QString path = s.audio.first().src;
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
    }
    const QList<SongEntity_c> before = m_lib->localSongsList.song;
    // the probes wait until the list has changed under the scan
    QThreadPool &pool = WvnMediaProbe_c::pool();
    QSemaphore gate;
    for (int i = 0; i < pool.maxThreadCount(); ++i)
        pool.start([&gate] { gate.acquire(); });
    auto scanning = m_lib->load_localSongs(SongHashCalcType_e::None, true, false, scanOptions(true));
    // the songs, not the unreadable file: it did not change
    QVERIFY(QTest::qWaitFor([this] { return m_lib->scanFilesToProbe() == 5; }, 60000));
    // the first song is ignored meanwhile (the songs tab's removal)
    const SongEntity_c ignored = m_lib->localSongsList.song.first();
    m_lib->localSongsList.removeFirstSongByAudio(ignored.audio);
    m_lib->localFileConfig.edit().ignorePaths << ignored.audio.first().src;
    gate.release(pool.maxThreadCount());
    QVERIFY(wait(std::move(scanning)));
    // every other song once, at its own path, none lost and none twice
    QMap<QString, qint64> expected = sidsByPath(before);
    expected.remove(ignored.audio.first().src);
    QCOMPARE(sidsByPath(m_lib->localSongsList.song), expected);
    QCOMPARE(m_lib->localSongsList.song.size(), expected.size());
    for (const auto &s : m_lib->localSongsList.song)
        QCOMPARE(s.name, namesByPath(before, m_music).value(s.audio.first().src.mid(m_music.size() + 1)));
    QCOMPARE(sidsByPath(storedSongs()), expected);
}

// A scan's rows are made beside its sort; the write takes them only for songs still equal
// to what they were made from, found by sid in whatever order the list has now.
void LocalLibraryTest::rowsMadeAheadServeOnlyEqualSongs()
{
    useTree();
    QVERIFY(scan(false));
    QList<SongEntity_c> songs = m_lib->localSongsList.song;
    QVERIFY(songs.size() >= 3);
    const auto ahead = wait(LocalLibrary::makeRows(songs, nullptr, true));
    QCOMPARE(ahead->bySid.size(), songs.size());
    std::reverse(songs.begin(), songs.end());
    songs[1].name = QStringLiteral("改过的");
    const auto rows = wait(LocalLibrary::makeRows(songs, ahead, false));
    QCOMPARE(rows->rows.size(), songs.size());
    for (qsizetype i = 0; i < songs.size(); ++i) {
        const DbRawRow &before = ahead->rows.at(ahead->bySid.value(songs[i].sid));
        QCOMPARE(rows->rows.at(i).id, songs[i].sid);
        // the same bytes where the song is unchanged: taken, not made again
        QCOMPARE(rows->rows.at(i).utf8Data.constData() == before.utf8Data.constData(), i != 1);
    }
    QCOMPARE(SongEntity_c::fromJsonStr(QString::fromUtf8(rows->rows.at(1).utf8Data)).name, QStringLiteral("改过的"));
}

// The list is written beside its sort, from rows made before it; a song that changes
// before that write is awaited (here, as the sorted list is handed out) is written as it
// is now.
void LocalLibraryTest::songChangedBeforeTheWriteIsStored()
{
    useTree();
    QVERIFY(scan(false));
    // one song changed on disk: the rescan reads it again, so the list is written
    const QString path = m_lib->localSongsList.song.first().audio.first().src;
    QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
    qint64 renamed = -1;
    LocalLibrary::LoadOptions o;
    o.incrementScan = true;
    o.onUpdateList = [&](const std::optional<QList<SongEntity_c>> &songs) {
        if (renamed >= 0 || !songs || songs->isEmpty())
            return;
        SongEntity_c &song = m_lib->localSongsList.song.last();
        song.name = QStringLiteral("改过的");
        renamed = song.sid;
    };
    QVERIFY(wait(m_lib->load_localSongs(SongHashCalcType_e::None, true, false, o)));
    QVERIFY(renamed >= 0);
    const QList<SongEntity_c> stored = storedSongs();
    QCOMPARE(stored.size(), m_lib->localSongsList.song.size());
    const auto it = std::find_if(stored.cbegin(), stored.cend(), [renamed](const SongEntity_c &s) { return s.sid == renamed; });
    QVERIFY(it != stored.cend());
    QCOMPARE(it->name, QStringLiteral("改过的"));
}

// A first scan stages its rows as its songs are taken in; a song renamed or removed from
// the list after that is stored as the list holds it when the scan ends, and the rows
// staged replace the stored ones only then.
void LocalLibraryTest::firstScanStoresTheListAsItEnds()
{
    useTree();
    QVERIFY(scan(false));
    const QString gonePath = m_lib->localSongsList.song.first().audio.first().src;
    qint64 renamed = -1;
    // once the songs are taken in, and the scan has yet to end
    const auto connection = connect(m_lib.get(), &LocalLibrary::scanProgressChanged, this, [&] {
        QList<SongEntity_c> &list = m_lib->localSongsList.song;
        if (renamed >= 0 || m_lib->scanFilesProbed() < 5 || list.size() < 5)
            return;
        list.last().name = QStringLiteral("改过的");
        renamed = list.last().sid;
        list.removeIf([&](const SongEntity_c &s) { return s.audio.first().src == gonePath; });
    });
    const bool scanned = scan(false);
    disconnect(connection);
    QVERIFY(scanned);
    QVERIFY(renamed >= 0);
    QMap<qint64, QString> listed;
    for (const SongEntity_c &s : std::as_const(m_lib->localSongsList.song))
        listed.insert(s.sid, s.name);
    QMap<qint64, QString> stored;
    for (const SongEntity_c &s : storedSongs())
        stored.insert(s.sid, s.name);
    QCOMPARE(stored, listed);
    QCOMPARE(stored.value(renamed), QStringLiteral("改过的"));
    QCOMPARE(stored.size(), 4);
    // and a rescan finds the same songs under the sids stored
    QVERIFY(scan(true));
    QCOMPARE(m_lib->localSongsList.song.size(), 5);
}

// The probe workers yield to the window while a scan runs; the covers and lyrics they
// run after it get their time as before.
void LocalLibraryTest::probeWorkersGetTheirPriorityBack()
{
    useTree();
    const int before = ::getpriority(PRIO_PROCESS, ::gettid());
    QVERIFY(scan(false));
    // one task on each worker, all held until every one has read its nice value
    QThreadPool &pool = WvnMediaProbe_c::pool();
    const int workers = pool.maxThreadCount();
    QSemaphore arrived;
    QSemaphore go;
    QList<int> seen(workers, -100);
    for (int i = 0; i < workers; ++i)
        pool.start([&, i] {
            seen[i] = ::getpriority(PRIO_PROCESS, ::gettid());
            arrived.release();
            go.acquire();
        });
    QVERIFY(arrived.tryAcquire(workers, 60000));
    go.release(workers);
    pool.waitForDone();
    QCOMPARE(seen, QList<int>(workers, before));
}

WVN_TEST_MAIN(LocalLibraryTest)
#include "local_library_test.moc"
