// test-label: db
#include "database/db_test_util.h"
#include "database/sql/audio_wave.h"
#include "database/sql/file_cache.h"
#include "database/sql/local_song.h"
#include "database/sql/lyric_cache.h"
#include "database/sql/record_rows.h"
#include "database/sql/song_hash.h"
#include "entity/lyric_entity.h"
#include "entity/playlist_entity.h"
#include "entity/song_entity.h"
#include "quillon/util/logger.h"
#include "database/manager/db_collection.h"
#include "support/test_support.h"

namespace {

// Exercises the typed rows and the tables under them: path and digest lookups, whole-table
// replacement, use counters, lazy decoding, time stamps and JSON key order. The cases write
// through the collections of WvnDataBase, wait for each operation and compare what is read back,
// starting from emptied tables each time. Cases that depend on time install a manual clock for
// their duration and remove it at the end. The staged replacement goes one level lower, to the
// collection core with raw rows, while the typed collection observes the same table.
PlaylistEntity_c listNamed(const QString &name)
{
    PlaylistEntity_c p;
    p.name = name;
    return p;
}

// Keeps the order of the rows, so comparing with a list of ids checks the sorting as well as the
// content.
template<class Row> QList<qint64> idsOf(const QList<Row> &rows)
{
    QList<qint64> out;
    for (const auto &r : rows)
        out << r.id;
    return out;
}

// Returns the keys in the order the JSON object iterates them. The object is held in a local
// because both iterators must come from the same living object.
template<class Row> QStringList keysOf(const Row &row)
{
    QStringList out;
    const Json j = row.toJson();
    for (auto it = j.begin(); it != j.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

// Lower-case hex, so that toUpper() makes a different text and the letter-case rules can be
// tested.
const QString kMd5 = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kSha1 = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

} // namespace

class RowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void songHashByPath();
    void songHashByDigest();
    void lookupByKeyOrDigest();
    void lyricCacheDeleteByKey();
    void localSongs();
    void localSongsReplacedInPieces();
    void fileCacheUses();
    void recordDecodedOnce();
    void recordRowStamps();
    void jsonKeyOrders();
    void cleanupTestCase();
};

void RowsTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

void RowsTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
}

void RowsTest::songHashByPath()
{
    // The path is normalised when the row is made: backslashes become slashes and repeated
    // separators collapse, so D:\music\\a//b.mp3 turns into D:/music/a/b.mp3.
    const auto row = SongHashEntityDB::fromCreate(1, kMd5, kSha1, "icon", "D:\\music\\\\a//b.mp3", 9);
    QCOMPARE(row.path, QStringLiteral("D:/music/a/b.mp3"));
    QVERIFY(wait(WvnDataBase::songHash().sets({row})));

    // Not const, because findByPath() rewrites the list in place to the normalised paths. The
    // answer has one entry per path in the same order, empty where no row matches, so callers can
    // pair the two by index.
    QStringList paths {"D:/music//a/x.mp3", "D://music\\a\\b.mp3", "d:/music/a/b.mp3"};
    const auto found = wait(SongHashEntityDB::findByPath(paths)).value();
    QCOMPARE(found.size(), 3);
    QVERIFY(!found[0]);
    QCOMPARE(found[1]->hash1, kMd5);
    QVERIFY(!found[2]); // letter case counts
    QCOMPARE(paths, QStringList({"D:/music/a/x.mp3", "D:/music/a/b.mp3", "d:/music/a/b.mp3"}));

    QStringList none;
    // An empty list of paths is a valid query that succeeds with an empty answer.
    QCOMPARE(wait(SongHashEntityDB::findByPath(none))->size(), 0);

    // a download that carries only an MD5
    const auto partial = SongHashEntityDB::fromCreate(1, kMd5, std::nullopt, {}, "/dl/c.mp3", 3);
    // A digest that is not given is stored as an empty text.
    QCOMPARE(partial.hash2, QString());
    QCOMPARE(partial.info.data, QString());
}

void RowsTest::songHashByDigest()
{
    auto row = [](const QString &path, const QString &md5, const QString &sha1) {
        return SongHashEntityDB::fromCreate(1, md5, sha1, {}, path, 1);
    };
    // Stored as it is for "/c", whereas queries are lowered first; that is why this row cannot be
    // reached by digest below.
    const QString upperSha1 = kSha1.toUpper();
    QVERIFY(wait(WvnDataBase::songHash().sets({row("/a", kMd5, ""), row("/b", "", kSha1), row("/c", "", upperSha1)})));
    auto find = [](std::optional<QString> md5, std::optional<QString> sha1) {
        QStringList paths;
        const auto rows = wait(SongHashEntityDB::findByHash(md5, sha1)).value();
        for (const auto &r : rows)
            paths << r.path;
        return paths;
    };
    QCOMPARE(find(kMd5.toUpper(), std::nullopt), QStringList({"/a"}));
    // Either digest is enough: "/a" matches by MD5 and "/b" by SHA-1, though neither row has both.
    QCOMPARE(find(kMd5, kSha1), QStringList({"/a", "/b"}));
    QCOMPARE(find(std::nullopt, upperSha1), QStringList({"/b"})); // an upper-case stored digest is never found
    QCOMPARE(find(std::nullopt, std::nullopt), QStringList());
    QCOMPARE(find(QString(), QString()), QStringList()); // empty digests never match rows without digests
}

void RowsTest::lookupByKeyOrDigest()
{
    // the waveform and the lyric cache share this lookup
    auto &cache = WvnDataBase::lyricCache();
    // The title repeats the key and the kind is always 1; only the key and the digests matter to
    // the lookup.
    auto lyric = [](const QString &key, const QString &md5, const QString &sha1) {
        return LyricCacheEntityDB::fromCreate("src", key, lyricTitled(key), 1000, md5, sha1, 1, 5);
    };
    QVERIFY(wait(cache.sets(
        {lyric("k1", kMd5, ""), lyric("k2", "", kSha1), lyric("k3", "", ""), lyric("k4", kMd5.toUpper(), "")})));
    auto keys = [](std::optional<QString> key, std::optional<QString> md5, std::optional<QString> sha1) {
        QStringList out;
        const auto rows = wait(LyricCacheEntityDB::findByAudioSrcKeyOrHash(key, md5, sha1)).value();
        for (const auto &r : rows)
            out << r.audioSrcKey;
        return out;
    };
    QCOMPARE(keys("none", kMd5, std::nullopt), QStringList({"k1"}));
    // All three ways match at once: k1 by the lowered MD5, k2 by SHA-1 and k3 by key. k4 holds the
    // MD5 in upper case and stays out.
    QCOMPARE(keys("k3", kMd5.toUpper(), kSha1), QStringList({"k1", "k2", "k3"}));
    // Were the empty MD5 compared, k2 would come too, since it was stored without one.
    QCOMPARE(keys("k3", QString(), std::nullopt), QStringList({"k3"}));
    QCOMPARE(keys(std::nullopt, std::nullopt, std::nullopt), QStringList());

    QVERIFY(wait(WvnDataBase::audioWave().sets(
        {AudioWaveDBEntityDB::fromCreate("src", "w1", "{}", 1000, kMd5, std::nullopt, std::nullopt),
            AudioWaveDBEntityDB::fromCreate("src", "w2", "{}", std::nullopt, std::nullopt, std::nullopt, 7)})));
    // w1 is found by its digest and w2 by its key. The empty SHA-1 takes no part, although both
    // rows lack one.
    const auto waves = wait(AudioWaveDBEntityDB::findByAudioSrcKeyOrHash("w2", kMd5.toUpper(), QString())).value();
    QCOMPARE(idsOf(waves).size(), 2);
    QCOMPARE(waves[0].audioSrcKey, QStringLiteral("w1"));
    QCOMPARE(waves[1].size, 7);
    QCOMPARE(waves[1].duration, -1);
    QCOMPARE(waves[1].hash1, QString());
}

void RowsTest::lyricCacheDeleteByKey()
{
    auto &cache = WvnDataBase::lyricCache();
    auto lyric = [](const QString &key, qint64 code) {
        return LyricCacheEntityDB::fromCreate("src", key, lyricTitled(key), {}, {}, {}, code, {});
    };
    QVERIFY(wait(cache.sets({lyric("k", 1), lyric("k", 2), lyric("other", 1)})));
    // Both kinds under "k" are removed and counted; the row of "other" shares kind 1 with one of
    // them and stays.
    QCOMPARE(wait(LyricCacheEntityDB::deleteByAudioSrcKey("k")).value(), 2);
    const auto left = wait(cache.findAll()).value();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left[0].audioSrcKey, QStringLiteral("other"));
    QCOMPARE(left[0].size, -1); // not given, so not set
}

void RowsTest::localSongs()
{
    // With a file, duration and size follow from the id: sid 10 gives 10000 and 100. Without one,
    // the shorter updateData() leaves file name, duration and size unset.
    auto song = [](qint64 sid, std::optional<QString> file) {
        LocalSongEntityDB r;
        r.id = sid;
        if (file)
            r.updateData(songNamed(*file, sid), 1000 * sid, *file, 10 * sid);
        else
            r.updateData(songNamed("no source", sid));
        return r;
    };
    auto &local = WvnDataBase::localSong();
    // written by rising id, answered in the order given
    QCOMPARE(wait(local.replaceAll({song(30, "ba.mp3"), song(10, "a.mp3"), song(20, std::nullopt), song(40, "A.mp3")})),
             QList<qint64>({30, 10, 20, 40}));
    const auto all = wait(local.findAll()).value();
    QCOMPARE(idsOf(all), QList<qint64>({10, 20, 30, 40}));
    QCOMPARE(all[0].duration, 10000);
    QCOMPARE(all[0].size, 100);
    // Row 20 has no source; the three columns stay unset instead of turning into zero or an empty
    // text.
    QVERIFY(!all[1].fileName && !all[1].size && !all[1].duration);
    QCOMPARE(all[1].data()->name, QStringLiteral("no source")); // still a song

    auto byName = [](const QString &name) { return idsOf(wait(LocalSongEntityDB::findByFileName(name)).value()); };
    QCOMPARE(byName("a.mp3"), QList<qint64>({10})); // not ba.mp3, not A.mp3
    // An empty name does not match row 20, whose file name is unset.
    QCOMPARE(byName(""), QList<qint64>());
    // Part of a name is not enough; the whole file name must be equal.
    QCOMPARE(byName("mp3"), QList<qint64>());

    // writing the list again after a song was removed leaves no row for it; of two rows
    // with one id, the later one stays, however the rows are ordered for the write
    QVERIFY(wait(local.replaceAll({song(40, "x.mp3"), song(10, "a.mp3"), song(40, "A.mp3")})));
    // Ids 20 and 30 are missing from the new list and so lose their rows, and the two entries with
    // id 40 become one.
    QCOMPARE(idsOf(wait(local.findAll()).value()), QList<qint64>({10, 40}));
    QCOMPARE(byName("A.mp3"), QList<qint64>({40}));
    QCOMPARE(byName("x.mp3"), QList<qint64>());
}

// A replacement staged piece by piece leaves the stored rows as they are until it ends,
// then takes their place whole; one dropped, or cut short by a reopening, leaves them
// whole with their index.
void RowsTest::localSongsReplacedInPieces()
{
    // The core takes raw rows, not typed ones, so the typed row is filled as usual and then
    // converted.
    auto raw = [](qint64 sid, const QString &file) {
        LocalSongEntityDB r;
        r.id = sid;
        r.updateData(songNamed(file, sid), 1000, file, 10);
        return r.toRaw();
    };
    auto &local = WvnDataBase::localSong();
    // Made for the same collection as local, so what the core stages and finishes can be seen
    // through local's reads.
    const DbCollectionCore core(LocalSongEntityDB::collectionId);
    auto ids = [&local] { return idsOf(wait(local.findAll()).value()); };
    auto byName = [](const QString &name) { return idsOf(wait(LocalSongEntityDB::findByFileName(name)).value()); };
    // the indexes on the stored rows, as the schema lists them
    auto indexes = [] {
        // Runs on the database worker like other operations and asks SQLite's own schema table, so
        // it shows the real indexes and not what the program believes to exist.
        auto op = openDbWorker()->run<QStringList>(DbWorker::Kind::Read, QStringLiteral("indexes"), [](DbSession &s) {
            QStringList out;
            DbStatement st = s.prepare("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'LocalSongEntityDB'");
            while (st.step())
                out << st.text(0);
            return out;
        });
        // A failed query gives the text "failed" and not an empty list, because one check below
        // expects an empty list and would otherwise pass by mistake.
        return wait(std::move(op)).value_or(QStringList {QStringLiteral("failed")});
    };
    const QStringList stored {QStringLiteral("LocalSongEntityDB_fileName")};
    QVERIFY(wait(core.replaceAll({raw(10, "a.mp3"), raw(20, "b.mp3")})));

    // The order is stageBegin(), any number of stage() calls, then either stageEnd() or
    // stageDrop().
    QVERIFY(wait(core.stageBegin()));
    QVERIFY(wait(core.stage({raw(30, "c.mp3"), raw(40, "d.mp3")})));
    // meanwhile the stored rows answer, found by name too
    QCOMPARE(ids(), QList<qint64>({10, 20}));
    // The name index is gone while a replacement is under way, as the check further below shows,
    // but the lookup must still give the right rows.
    QCOMPARE(byName("a.mp3"), QList<qint64>({10}));
    QVERIFY(wait(core.stage({raw(50, "e.mp3")})));
    // a row taken out and put anew with its id, one taken out, one put
    QVERIFY(wait(core.stageEnd({raw(30, "c2.mp3"), raw(60, "f.mp3")}, {30, 40})));
    // Staged were 30, 40 and 50. The end takes out 30 and 40, then puts 30 and 60, which leaves
    // 30, 50 and 60. Removing has to come before putting, or the new row 30 would be lost. The
    // former rows 10 and 20 are gone.
    QCOMPARE(ids(), QList<qint64>({30, 50, 60}));
    QCOMPARE(byName("c2.mp3"), QList<qint64>({30}));
    QCOMPARE(byName("c.mp3"), QList<qint64>());
    QCOMPARE(indexes(), stored);
    // nothing staged: the end fails and the rows stay
    {
        LogCapture log;
        // No stageBegin() came since the last end, so there is nothing to take the place of the
        // stored rows. Row 70 must not slip in either.
        QVERIFY(!wait(core.stageEnd({raw(70, "g.mp3")}, {})));
    }
    QCOMPARE(ids(), QList<qint64>({30, 50, 60}));

    // dropped: the stored rows stay, with their index back
    QVERIFY(wait(core.stageBegin()));
    QVERIFY(wait(core.stage({raw(80, "h.mp3")})));
    // During staging the table has no index; both ending and dropping must bring it back under its
    // old name.
    QCOMPARE(indexes(), QStringList());
    QVERIFY(wait(core.stageDrop()));
    QCOMPARE(ids(), QList<qint64>({30, 50, 60}));
    QCOMPARE(indexes(), stored);

    // cut short by the program's end: the next opening clears what was staged
    QVERIFY(wait(core.stageBegin()));
    QVERIFY(wait(core.stage({raw(90, "i.mp3")})));
    // Closes with a replacement begun but neither ended nor dropped, which leaves the staged row
    // and the missing index for the next opening to settle.
    WvnDataBase::closeForTests();
    QVERIFY(wait(WvnDataBase::initDataBase()));
    QCOMPARE(ids(), QList<qint64>({30, 50, 60}));
    QCOMPARE(indexes(), stored);
    QVERIFY(wait(core.stageBegin()));
    // Ending an empty replacement that was properly begun succeeds and empties the table, unlike
    // the end without a begin above.
    QVERIFY(wait(core.stageEnd({}, {})));
    QCOMPARE(ids(), QList<qint64>());
}

void RowsTest::fileCacheUses()
{
    ManualClock clock(5000);
    // The installed clock is a local object, so it must be taken out again before this function
    // returns; later cases would otherwise read a destroyed clock.
    Clock::install(&clock);
    // One use of a cached file: fetch the row for id 77, stored or new, count the use and write it
    // back. Reading first is what lets the counter grow from call to call.
    auto use = [&](const QString &locator) {
        auto row = wait(FileCacheEntityDB::syncGetDB(locator, 1, 77)).value();
        row.info.addUseData();
        QVERIFY(wait(WvnDataBase::fileCache().sets({row})));
    };
    use(QStringLiteral("{\"type\":\"LocalCacheId\"}77"));
    auto row = wait(WvnDataBase::fileCache().gets({77})).value()[0].value();
    QCOMPARE(row.flag, 1);
    QCOMPARE(row.info.useNum, 1);
    QCOMPARE(row.info.useTime, 5000);
    QCOMPARE(row.info.changeTime, 5000);
    QCOMPARE(row.info.syncTime, 5000);

    clock.advance(100);
    use(QStringLiteral("{\"type\":\"local\"}/dl/a.mp3"));
    const auto rows = wait(WvnDataBase::fileCache().findAll()).value();
    // The second use has another locator but the same id, so it updates the row: the count goes
    // from 1 to 2, the use time to 5100 and the creation time stays 5000.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].info.useNum, 2);
    QCOMPARE(rows[0].info.createdTime, 5000);
    QCOMPARE(rows[0].info.useTime, 5100);
    // The locator is replaced by the latest one, even though the counters are carried over.
    QCOMPARE(rows[0].info.data, QStringLiteral("{\"type\":\"local\"}/dl/a.mp3"));
    QVERIFY(!wait(WvnDataBase::fileCache().gets({78})).value()[0]);
    Clock::install(nullptr);
}

void RowsTest::recordDecodedOnce()
{
    auto &lists = WvnDataBase::song();
    SongEntityDB bad;
    bad.id = 201;
    bad.info.data = QStringLiteral("not json");
    SongEntityDB empty;
    empty.id = 202;
    // Three payload states, read back by rising id: text that is not JSON, none at all, and a
    // proper list.
    QVERIFY(wait(lists.sets({bad, empty, SongEntityDB::fromCreate({songNamed("list", 3)}, 203)})));

    LogCapture log;
    const auto rows = wait(lists.findAll()).value();
    QVERIFY(!rows[0].data());
    // A failed decode is remembered too; trying again here would log a second message.
    QVERIFY(!rows[0].data());
    QCOMPARE(log.count(MyLogLevel::SEVERE, "json 解析错误"), 1); // decoded at most once per row object
    QVERIFY(!rows[1].data());
    const auto first = rows[2].data();
    QCOMPARE(first->size(), 1);
    QCOMPARE(first->first().name, QStringLiteral("list"));
    // Compares the pointers, not the contents: both calls must hand out the same decoded object.
    QCOMPARE(rows[2].data().get(), first.get()); // kept, not decoded again

    // an update replaces payload and record together; the payload is stored byte for byte
    auto changed = rows[2];
    const QList<SongEntity_c> renamed{songNamed(QStringLiteral("改名 🎵"), 4)};
    changed.updateData(renamed);
    QCOMPARE(changed.data()->first().name, QStringLiteral("改名 🎵"));
    // The row it was copied from keeps its old record, so updating a copy must not change the
    // shared one in place.
    QCOMPARE(rows[2].data()->first().name, QStringLiteral("list"));
    QVERIFY(wait(lists.sets({changed})));
    const auto stored = wait(lists.gets({203})).value();
    // Compares the stored text itself. The name holds Chinese characters and an emoji that takes
    // two UTF-16 units, so any loss in conversion would show.
    QCOMPARE(stored[0]->info.data, SongEntity_c::listToJsonStr(renamed));
    QCOMPARE(stored[0]->data()->first().name, QStringLiteral("改名 🎵"));
}

void RowsTest::recordRowStamps()
{
    ManualClock clock(1000);
    Clock::install(&clock);
    auto &playlists = WvnDataBase::playlist();

    // a refreshed playlist keeps its uses and takes the list's last-modified time
    auto local = PlaylistEntityDB::fromCreate(listNamed("mine"), 1000001);
    // A list made locally takes its change time from the clock and has no sync time.
    QCOMPARE(local.info.changeTime, 1000);
    QVERIFY(!local.info.syncTime);
    local.info.useNum = 3;
    QVERIFY(wait(playlists.sets({local})));
    clock.advance(50);
    // Builds on the stored row, so that one must be written first: uses (3) and creation time
    // (1000) are carried over, the change time is the clock's 1050 and the sync time is the given
    // 777.
    auto synced = wait(PlaylistEntityDB::syncGetDB(listNamed("mine 2"), 1000001, 777)).value();
    QCOMPARE(synced.info.useNum, 3);
    QCOMPARE(synced.info.syncTime, 777);
    QCOMPARE(synced.info.changeTime, 1050);
    QCOMPARE(synced.info.createdTime, 1000);
    QCOMPARE(synced.data()->name, QStringLiteral("mine 2"));
    // fromCreate() does not look at the stored row, so the count starts again at 0.
    QCOMPARE(PlaylistEntityDB::fromCreate(listNamed("mine 2"), 1000001).info.useNum, 0);

    // songs of a list from the service carry its time; a local list's songs only a change time
    const auto fromService = SongEntityDB::fromCreate({songNamed("songs")}, 1000001, false, 888);
    QCOMPARE(fromService.info.syncTime, 888);
    QVERIFY(!fromService.info.changeTime);
    // The third argument set to true gives a change time from the clock and no sync time; the call
    // above with false and a time does the opposite.
    const auto localList = SongEntityDB::fromCreate({songNamed("songs")}, 201, true);
    QVERIFY(!localList.info.syncTime);
    QCOMPARE(localList.info.changeTime, 1050);
    // Without the flag and without a time, the songs row gets no change time.
    QVERIFY(!SongEntityDB::fromCreate({songNamed("queue")}, 110).info.changeTime);

    // cloud lyrics: the record row is not stamped, the text row is
    LyricEntityDB record;
    record.updateData(LyricEntity_c(), 999);
    QVERIFY(!record.info.changeTime && !record.info.syncTime);
    // With no sync time given, the clock's 1050 stands in for it; compare the playlist above,
    // which keeps the 777 it was handed.
    auto text = wait(LyricSrcEntityDB::syncGetDB(lyricTitled("text"), 9, std::nullopt)).value();
    QCOMPARE(text.id, 9);
    QCOMPARE(text.info.changeTime, 1050);
    QCOMPARE(text.info.syncTime, 1050);
    Clock::install(nullptr);
}

void RowsTest::jsonKeyOrders()
{
    // Lists are compared in order, so moving a field in toJson() fails here even if the same keys
    // remain.
    QCOMPARE(keysOf(LyricCacheEntityDB()),
        QStringList({"id", "size", "duration", "hash1", "hash2", "audioSrc", "audioSrcKey", "lyricSrcHash",
            "lyricSrcType", "info"}));
    QCOMPARE(keysOf(AudioWaveDBEntityDB()),
        QStringList({"id", "size", "duration", "hash1", "hash2", "analyseInfo", "audioSrc", "audioSrcKey", "info"}));
    QCOMPARE(keysOf(SongHashEntityDB()), QStringList({"id", "hash1", "hash2", "path", "info"}));
    QCOMPARE(keysOf(FileCacheEntityDB()), QStringList({"id", "flag", "info"}));
    // A default row shows only id and info; its file name, size and duration do not appear in the
    // JSON.
    QCOMPARE(keysOf(LocalSongEntityDB()), QStringList({"id", "info"}));
    const auto lyric = LyricCacheEntityDB();
    // An untouched row already holds -1 for numbers not set, the same value that fromCreate()
    // leaves for omitted ones.
    QCOMPARE(lyric.size, -1);
    QCOMPARE(lyric.lyricSrcType, -1);
    QCOMPARE(lyric.id, kAutoIncrementId);
}

void RowsTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

// The moc output is included last because it needs the full class definition above.
WVN_TEST_MAIN(RowsTest)
#include "rows_test.moc"
