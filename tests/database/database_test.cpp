// test-label: db
#include "database/db_test_util.h"
#include "database/sql/audio_wave.h"
#include "database/sql/file_cache.h"
#include "database/sql/local_song.h"
#include "database/sql/lyric_cache.h"
#include "database/sql/plugin.h"
#include "database/sql/record_rows.h"
#include "database/sql/singletion.h"
#include "database/sql/song_hash.h"
#include "entity/lyric_entity.h"
#include "entity/song_entity.h"
#include "entity/webdav_entity.h"
#include "platform/data_protection.h"
#include "quillon/util/logger.h"
#include "support/failing_vfs.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace {

QList<qint64> ids(std::initializer_list<qint64> l)
{
    return QList<qint64>(l);
}

std::optional<QString> settingValue(qint64 key)
{
    // A failed read, a missing row and a row without a value all come out as nullopt, and tests
    // that have to tell these apart ask the manager itself. gets returns one entry for each id
    // asked for, so first() is there whenever the read succeeded.
    const auto rows = wait(WvnDataBase::singletion().gets(ids({key})));
    if (!rows || !rows->first())
        return std::nullopt;
    return rows->first()->info.data;
}

QString titleOf(const LyricCacheEntityDB &row)
{
    return row.data()->data.value("ti", QString());
}

WebdavEntity_c connectionWith(qint64 id, const QString &passwd)
{
    WebdavEntity_c w;
    w.id = id;
    w.name = QStringLiteral("dav");
    w.passwd = passwd;
    return w;
}

// The task is taken by value so that the coroutine's frame owns it: the caller goes on to its next
// write at once, and a reference would dangle. The list is held by pointer and must outlive the
// last completion. A write counts only if it succeeded and its result arrived on the application's
// thread.
QCoro::Task<> recordCompletion(QCoro::Task<bool> write, QList<int> *completed, int i)
{
    const bool ok = co_await write;
    if (ok && QThread::currentThread() == qApp->thread())
        completed->append(i);
}

} // namespace

// The order of the slots matters, since Qt Test runs them as declared:
// firstStartCreatesFoldersAndTables opens the database that the later tests go on using, and the
// last two tests close and reopen it. init() runs before each test and each data row.
class DatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstStartCreatesFoldersAndTables();
    void init();
    void rowBase();
    void managerOperations();
    void engineAssignsIdsThatOnlyGrow();
    void uniqueKeysReplaceOnConflict();
    void useTimeCutoff();
    void writesLandInStartOrder();
    void clearThenWrite();
    void largeWriteIsCopiedBackAndLeavesTheCache();
    void failedWriteIsLoggedAndRolledBack();
    void failedCommitFails_data();
    void failedCommitFails();
    void writesOfOneGroupFailAlone();
    void workAfterACommitRunsOnlyForWhatCommitted();
    void credentialsAreProtectedAtRest();
    void settingsSurviveReopenInNewProcess();
    void earlierDatabaseMovesOnceWithoutLoss();
    void cleanupTestCase();
};

void DatabaseTest::initTestCase()
{
    // under every connection, so a test can make the disk refuse writes
    FailingVfs::install();
}

void DatabaseTest::firstStartCreatesFoldersAndTables()
{
    // a folder that cannot be made fails the opening
    QVERIFY(QDir().mkpath(Folders::data()));
    {
        // A plain file named database stands where a folder of that name has to be made, so the
        // opening cannot create its path. The inner block closes the file again before the
        // attempt.
        QFile blocker(Folders::data() + "/database");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QString error;
    {
        LogCapture log;
        QVERIFY(!wait(WvnDataBase::initDataBase(&error)));
        QVERIFY(!error.isEmpty());
        QCOMPARE(log.count(MyLogLevel::SEVERE, "database failed"), 1);
        QVERIFY(!WvnDataBase::isOpen());
    }
    // Removing the whole data folder takes the blocking file with it, so the next opening has to
    // make its folders from nothing.
    QVERIFY(QDir(Folders::data()).removeRecursively());

    QVERIFY(!QFileInfo::exists(Folders::data()));
    QVERIFY2(wait(WvnDataBase::initDataBase(&error)), qPrintable(error));
    // the program's data folder, not the user's documents
    QCOMPARE(WvnDataBase::folder(), Folders::data() + "/database/sqlite/");
    QVERIFY(!QFileInfo::exists(Folders::documents()));
    QVERIFY(QFileInfo(WvnDataBase::file()).isFile());

    RawDb raw;
    // Sorting by rowid lists the tables in the order of their creation, so the order of
    // dbTableNames() is checked along with the names. SQLite's own tables start with sqlite_ and
    // are left out.
    QCOMPARE(raw.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                        "ORDER BY rowid"),
        dbTableNames());
    QCOMPARE(raw.one("PRAGMA journal_mode"), "wal");
    QVERIFY(wait(WvnDataBase::sizeInBytes()).value_or(0) > 0);
    // Indexes that SQLite makes for itself, for example for a UNIQUE constraint, have no SQL text,
    // so the condition leaves just those created by a statement.
    QCOMPARE(raw.column("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
        QStringList({"AudioWaveDB_audioSrcKey", "LocalSongEntityDB_fileName", "LyricCacheDB_audioSrcKey_lyricSrcType",
            "SongHashDB_path"}));

    // a second opening fails and leaves the first in force
    QVERIFY(!wait(WvnDataBase::initDataBase(&error)));
    QVERIFY(!error.isEmpty());
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("x"), 1200002)));
    QCOMPARE(settingValue(1200002), QStringLiteral("x"));
}

void DatabaseTest::init()
{
    // Each test starts with empty tables. Before the first one no database is open yet and there
    // is nothing to clear.
    if (WvnDataBase::isOpen())
        QVERIFY(wait(WvnDataBase::clearDataBase()));
}

void DatabaseTest::rowBase()
{
    // This clock stands still until advance() moves it, so the times can be compared exactly.
    ManualClock clock(1700000000123LL);
    Clock::install(&clock);
    MyEntityDBBase fresh;
    QCOMPARE(fresh.createdTime, 1700000000123LL);
    QCOMPARE(JsonHelper::dump(fresh.toJson()),
        "{\"createdTime\":1700000000123,\"changeTime\":-1,\"useTime\":-1,\"useNum\":0,\"syncTime\":-1,"
        "\"data\":\"\"}");

    // The last argument is the use count, which addUseData raises from 4 to 5 while it sets the
    // use time to 1700000000123 + 10.
    MyEntityDBBase used(std::nullopt, 5, QStringLiteral("d"), std::nullopt, 4);
    clock.advance(10);
    used.addUseData();
    QCOMPARE(used.useNum, 5);
    QCOMPARE(used.useTime, 1700000000133LL);
    used.updateSyncTime(42); // a time in the past is kept as given
    QCOMPARE(used.syncTime, 42);
    // With these two flags the change time is set from the clock and the sync time of 42 stays.
    used.updateData(QStringLiteral("e"), false, true);
    QCOMPARE(used.changeTime, 1700000000133LL);
    QCOMPARE(used.syncTime, 42);
    // The clock is a local object, so it has to be taken out before the function ends.
    Clock::install(nullptr);
}

void DatabaseTest::managerOperations()
{
    auto &settings = WvnDataBase::singletion();
    QList<SingletionEntityDB> rows {SingletionEntityDB::fromCreate("five", 5), SingletionEntityDB::fromCreate("two", 2),
        SingletionEntityDB::fromCreate("nine", 9)};
    rows[1].info.data.reset(); // a row without value stays one
    rows[2].info.data = QString();
    rows[2].info.useTime = 77;
    // The ids come back in the order of the rows given, 5, 2, 9, while findAll below sorts by id
    // and returns 2, 5, 9.
    QCOMPARE(wait(settings.sets(rows)).value(), ids({5, 2, 9}));

    const auto all = wait(settings.findAll()).value();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0].id, 2);
    QCOMPARE(all[1].id, 5);
    QCOMPARE(all[2].id, 9);
    QCOMPARE(all[0].info, rows[1].info); // absent value and times read back absent
    QCOMPARE(all[2].info, rows[2].info); // "" stays "", not absent
    const Json rowJson = all[1].toJson();
    QCOMPARE(QString::fromStdString(rowJson.begin().key()), "id");
    QCOMPARE(rowJson["id"].get<qint64>(), 5);
    // The info entry is a string that holds JSON, not a nested object, so it is compared with a
    // dump.
    QCOMPARE(QString::fromStdString(rowJson["info"].get<std::string>()), JsonHelper::dump(rows[0].info.toJson()));

    // gets answers in the order asked and leaves an empty entry for the missing 3, so a caller can
    // match results to ids by position.
    const auto got = wait(settings.gets(ids({9, 3, 5}))).value();
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[0]->id, 9);
    QVERIFY(!got[1]);
    QCOMPARE(got[2]->info.data, QStringLiteral("five"));

    // The result counts the rows that were really deleted: neither 3 nor 4 exists, and of 2 and 3
    // only 2 does.
    QCOMPARE(wait(settings.removes(ids({3, 4}))).value(), 0);
    QCOMPARE(wait(settings.removes(ids({2, 3}))).value(), 1);
    QCOMPARE(wait(settings.findAll())->size(), 2);

    // a put with the id of a stored row replaces it
    QVERIFY(wait(settings.sets({SingletionEntityDB::fromCreate("FIVE", 5)})));
    QCOMPARE(settingValue(5), QStringLiteral("FIVE"));

    // setsByFun: the producer's rows are put; no rows, no write
    auto produce = []() -> QCoro::Task<QList<PluginEntityDB>> {
        co_return QList<PluginEntityDB> {PluginEntityDB::fromCreate(Json::object({{"tag", 3}}), 3)};
    };
    QCOMPARE(wait(WvnDataBase::plugins().setsByFun(produce)).value(), ids({3}));
    auto none = []() -> QCoro::Task<QList<PluginEntityDB>> { co_return QList<PluginEntityDB> {}; };
    // No rows is a success with an empty list; a failure would have no value at all.
    QCOMPARE(wait(WvnDataBase::plugins().setsByFun(none)).value(), QList<qint64>());
    QCOMPARE(wait(WvnDataBase::plugins().gets(ids({3, 4}))).value()[0]->info.data,
        JsonHelper::dump(Json::object({{"tag", 3}})));
}

void DatabaseTest::engineAssignsIdsThatOnlyGrow()
{
    auto row = [](const QString &path) {
        return SongHashEntityDB::fromCreate(10, QStringLiteral("m"), QStringLiteral("s"), {}, path, 1);
    };
    QList<SongHashEntityDB> rows {row("a"), row("b")};
    // The id is a placeholder until sets() writes the row and puts the assigned one in its place.
    QCOMPARE(rows[0].id, kAutoIncrementId);
    const auto first = wait(WvnDataBase::songHash().sets(rows)).value();
    QVERIFY(first[0] > 0 && first[1] > first[0]);
    // the row objects hold the ids the database assigned
    QCOMPARE(rows[0].id, first[0]);
    QCOMPARE(rows[1].id, first[1]);
    // the newest row is replaced through the unique path; its successor still gets a higher id
    const auto second = wait(WvnDataBase::songHash().sets({row("b")})).value();
    QVERIFY(second[0] > first[1]);
    const auto stored = wait(WvnDataBase::songHash().findAll()).value();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[1].id, second[0]);

    // history: ids in the order of insertion, read back newest first
    auto &history = WvnDataBase::historySong();
    HistorySongEntityDB a, b;
    a.updateData(songNamed("a", 1));
    b.updateData(songNamed("b", 2));
    const auto hid = wait(history.sets({a, b})).value();
    QVERIFY(hid[1] > hid[0]);
    const auto newest = wait(HistorySongEntityDB::findNewestFirst()).value();
    QCOMPARE(newest.size(), 2);
    QCOMPARE(newest[0].data()->name, QStringLiteral("b"));
    QCOMPARE(wait(HistorySongEntityDB::findNewestFirst(1))->size(), 1);
    // an id is never handed out twice, even after its row was deleted
    QCOMPARE(wait(history.removes({hid[1]})).value(), 1);
    // Deleting the newest row is the case that matters: by default SQLite would give its number to
    // the next insert, as one more than the largest id left.
    QVERIFY(wait(history.sets({a})).value()[0] > hid[1]);
}

void DatabaseTest::uniqueKeysReplaceOnConflict()
{
    // song digests: one row per normalised path
    const auto h1 = wait(WvnDataBase::songHash().sets(
                             {SongHashEntityDB::fromCreate(1, QStringLiteral("m1"), {}, {}, "C:\\music\\a.mp3", 5)}))
                        .value();
    // Backslashes become slashes and the doubled slash becomes one, so both spellings are the same
    // path and the second row replaces the first under a new id.
    const auto h2 = wait(WvnDataBase::songHash().sets(
                             {SongHashEntityDB::fromCreate(2, QStringLiteral("m2"), {}, {}, "C://music/a.mp3", 6)}))
                        .value();
    auto hashes = wait(WvnDataBase::songHash().findAll()).value();
    QCOMPARE(hashes.size(), 1);
    QCOMPARE(hashes[0].id, h2[0]);
    QVERIFY(h2[0] != h1[0]);
    QCOMPARE(hashes[0].hash1, QStringLiteral("m2"));
    // paths in other letter case are other rows
    QVERIFY(wait(WvnDataBase::songHash().sets({SongHashEntityDB::fromCreate(1, {}, {}, {}, "C:/Music/a.mp3", 5)})));
    QCOMPARE(wait(WvnDataBase::songHash().findAll())->size(), 2);

    // waveforms: one row per source key
    auto wave = [](const QString &key, const QString &json) {
        return AudioWaveDBEntityDB::fromCreate("src", key, json, 1000, {}, {}, {});
    };
    QVERIFY(wait(WvnDataBase::audioWave().sets({wave("k", "[1]"), wave("other", "[2]")})));
    QVERIFY(wait(WvnDataBase::audioWave().sets({wave("k", "[3]")})));
    const auto waves = wait(WvnDataBase::audioWave().findAll()).value();
    // Replacing k gives it a new, higher id, so it now sorts behind other. The same happens to the
    // lyrics below, where origin 2 comes before the rewritten origin 1.
    QCOMPARE(waves.size(), 2);
    QCOMPARE(waves[1].audioSrcKey, QStringLiteral("k"));
    QCOMPARE(waves[1].info.data, QStringLiteral("[3]"));

    // cached lyrics: one row per key and origin
    auto lyric = [](const QString &key, qint64 code, const QString &text) {
        return LyricCacheEntityDB::fromCreate("src", key, lyricTitled(text), {}, {}, {}, code, {});
    };
    auto &cache = WvnDataBase::lyricCache();
    QVERIFY(wait(cache.sets({lyric("k", 1, "tags"), lyric("k", 2, "file")})));
    QVERIFY(wait(cache.sets({lyric("k", 1, "tags again")})));
    const auto lyrics = wait(cache.findAll()).value();
    QCOMPARE(lyrics.size(), 2);
    QCOMPARE(lyrics[0].lyricSrcType, 2);
    QCOMPARE(lyrics[1].lyricSrcType, 1);
    QCOMPARE(titleOf(lyrics[1]), QStringLiteral("tags again"));
}

void DatabaseTest::useTimeCutoff()
{
    const qint64 t = 1700000000000LL;
    auto row = [](qint64 id, qint64 flag, std::optional<qint64> useTime) {
        FileCacheEntityDB r;
        r.id = id;
        r.flag = flag;
        r.info.useTime = useTime;
        return r;
    };
    QVERIFY(wait(WvnDataBase::fileCache().sets(
        {row(1, 1, std::nullopt), row(2, 1, t - 1), row(3, 1, t), row(4, 1, t + 1), row(5, 2, t - 1)})));

    auto evictable = [&](qint64 flag) {
        // Both conditions must hold. Row 1 has no use time, and in plain SQL a comparison with
        // NULL is not true, so the filter has to count an absent time as older than t. The
        // comparison is strict: t - 1 passes, t and t + 1 do not.
        DbFilter f;
        f.conds << FileCacheEntityDBQueryFilter::flagEqualTo(flag) << MyEntityDBBaseQueryFilter::useTimeLessThan(t);
        QList<qint64> out;
        const auto rows = wait(WvnDataBase::fileCache().find(f)).value();
        for (const auto &r : rows)
            out << r.id;
        return out;
    };
    QCOMPARE(evictable(1), ids({1, 2})); // never used, and used before t; not at t
    QCOMPARE(evictable(2), ids({5}));
    QCOMPARE(evictable(3), QList<qint64>());
}

void DatabaseTest::writesLandInStartOrder()
{
    // writes started without waiting, to one key and across collections
    QList<int> completed;
    // The 300 writes go to one key without waiting. Those at 49, 99, 149 and so on write no value,
    // so both kinds of write are mixed in one queue.
    for (int i = 0; i < 300; ++i) {
        auto write = (i % 50 == 49) ? WvnDataBase::setSingle(std::nullopt, 1200003)
                                    : WvnDataBase::setSingle(QString::number(i), 1200003);
        recordCompletion(std::move(write), &completed, i);
    }
    FileCacheEntityDB cached;
    cached.id = 7;
    auto unawaitedPut = WvnDataBase::fileCache().sets({cached});
    auto unawaitedClear = WvnDataBase::clearDataBase();
    auto unawaitedAfter = WvnDataBase::setSingle(QStringLiteral("after"), 1200005);

    // a read queued last sees every write before it
    QCOMPARE(settingValue(1200005), QStringLiteral("after"));
    QVERIFY(!settingValue(1200003)); // the clear came after all of them
    QVERIFY(!wait(WvnDataBase::fileCache().gets(ids({7})))->first());
    // The completions have reached this thread by now, since the reads just awaited were queued
    // behind the writes. The loop then checks that they arrived in the order they were started.
    QCOMPARE(completed.size(), 300);
    for (int i = 0; i < completed.size(); ++i)
        QCOMPARE(completed[i], i);

    // without the clear, the last write of a key is the one that stays
    for (int i = 0; i < 100; ++i)
        auto w = WvnDataBase::setSingle(QString::number(i), 1200003);
    // Each task object was destroyed at the end of its round without being awaited. Letting go of
    // it does not cancel the write, so the hundredth value is the one found.
    QCOMPARE(settingValue(1200003), QStringLiteral("99"));
}

void DatabaseTest::clearThenWrite()
{
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("v"), 1200002)));
    QVERIFY(wait(WvnDataBase::songHash().sets({SongHashEntityDB::fromCreate(1, {}, {}, {}, "/a", 1)})));
    HistorySongEntityDB h;
    h.updateData(songNamed("a"));
    auto &history = WvnDataBase::historySong();
    QVERIFY(wait(history.sets({h})));
    QVERIFY(wait(WvnDataBase::plugins().sets({PluginEntityDB::fromCreate(Json::object(), 1)})));
    QList<PluginEntityDB> bulk;
    // 298 rows of 8000 characters make 2,384,000 bytes, enough to pass the limit checked below.
    for (int i = 2; i < 300; ++i)
        bulk << PluginEntityDB::fromCreate(Json::object({{"blob", std::string(8000, char('a' + i % 26))}}), i);
    QVERIFY(wait(WvnDataBase::plugins().sets(bulk)));
    const qint64 before = wait(WvnDataBase::sizeInBytes()).value();
    QVERIFY(before > 2'000'000);

    QVERIFY(wait(WvnDataBase::clearDataBase()));
    RawDb raw;
    for (const QString &table : dbTableNames())
        QCOMPARE(raw.one(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)), QStringLiteral("0"));
    // the size the cache page shows drops with the data
    const qint64 after = wait(WvnDataBase::sizeInBytes()).value();
    // By default SQLite keeps the pages of deleted rows in its file, so deleting alone would not
    // bring the size from over 2,000,000 to under 262,144 bytes.
    QVERIFY2(after < 256 * 1024, qPrintable(QString::number(after)));

    // the managers stay valid without reopening
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("w"), 1200002)));
    QCOMPARE(settingValue(1200002), QStringLiteral("w"));
    QVERIFY(wait(history.sets({h})));
    QCOMPARE(wait(history.findAll())->size(), 1);
}

void DatabaseTest::largeWriteIsCopiedBackAndLeavesTheCache()
{
    // cache_size belongs to a connection, so it has to be asked on the worker's own one; a
    // separate connection would report its own setting.
    auto cacheSize = [] {
        return wait(WvnDataBase::database()->run<qint64>(DbWorker::Kind::Plain, QStringLiteral("cache size"),
            [](DbSession &s) {
                DbStatement st = s.prepare("PRAGMA cache_size");
                const qint64 v = st.step() ? st.integer(0) : 0;
                st.reset();
                return v;
            }));
    };
    const auto before = cacheSize();
    QVERIFY(before);
    const QString mainFile = WvnDataBase::file();
    const qint64 fileBefore = QFileInfo(mainFile).size();
    QList<LocalSongEntityDB> rows;
    // Each title has 1000 characters of three UTF-8 bytes, so 3000 rows carry about 9,000,000
    // bytes, well above the growth of 6,000,000 expected below.
    for (int i = 1; i <= 3000; ++i) {
        SongEntity_c song = songNamed(QString(1000, QChar(u'歌')) + QString::number(i), i);
        song.audio << SongAudioSrc_c(QStringLiteral("/m/%1.mp3").arg(i), SongAudioSrcInfo_c(MySrcType_e::Local, i));
        rows << LocalSongEntityDB::ofListSong(song);
    }
    QCOMPARE(rows[1].data()->name, QString(1000, QChar(u'歌')) + u'2'); // read back before it is written
    QCOMPARE(rows[1].fileName, QStringLiteral("2.mp3"));
    QVERIFY(wait(WvnDataBase::localSong().replaceAll(rows)));
    // the log's pages reach the database file, though not inside the write; the read is queued behind that
    QCOMPARE(cacheSize(), before);
    // In WAL mode a commit goes to the log first, and the database file grows only when the log is
    // copied back. The cacheSize() call before this line waits for that copying because it is
    // queued behind it, so the file's size must be read after it.
    QVERIFY2(QFileInfo(mainFile).size() > fileBefore + 6'000'000, qPrintable(QString::number(QFileInfo(mainFile).size())));
    const auto all = wait(WvnDataBase::localSong().findAll());
    QCOMPARE(all->size(), 3000);
    QCOMPARE(all->last().data()->audio.first().src, QStringLiteral("/m/3000.mp3"));
}

void DatabaseTest::failedWriteIsLoggedAndRolledBack()
{
    RawDb raw;
    // The triggers refuse one special value and let others pass, which makes a chosen row in the
    // middle of a write fail.
    raw.exec("CREATE TRIGGER boomSetting BEFORE INSERT ON SingletionDB WHEN NEW.info_data = 'boom' "
             "BEGIN SELECT RAISE(ABORT, 'boom'); END");
    raw.exec("CREATE TRIGGER boomSong BEFORE INSERT ON LocalSongEntityDB WHEN NEW.fileName = 'boom' "
             "BEGIN SELECT RAISE(ABORT, 'boom'); END");
    LogCapture log;

    // an awaited multi-row write: nothing of it is stored
    auto failing = WvnDataBase::singletion().sets({SingletionEntityDB::fromCreate("a", 1),
        SingletionEntityDB::fromCreate("boom", 2), SingletionEntityDB::fromCreate("c", 3)});
    QVERIFY(!wait(std::move(failing)));
    QCOMPARE(log.count(MyLogLevel::SEVERE, "database write failed"), 1);
    // The row a was inserted before boom failed, so an empty table shows that the whole write was
    // undone.
    QCOMPARE(wait(WvnDataBase::singletion().findAll())->size(), 0);

    // a write nobody waits for is logged just the same
    {
        auto unawaited = WvnDataBase::setSingle(QStringLiteral("boom"), 4);
    }
    // This read is queued behind the write nobody waits for, so by the time it answers the failure
    // has been logged and can be counted.
    QVERIFY(!settingValue(4));
    QCOMPARE(log.count(MyLogLevel::SEVERE, "database write failed"), 2);

    // replacing the local list: a failure halfway leaves the old list whole
    auto song = [](qint64 sid, const QString &file) {
        LocalSongEntityDB r;
        r.id = sid;
        r.updateData(songNamed(file, sid), 1000, file, 10);
        return r;
    };
    auto &local = WvnDataBase::localSong();
    QVERIFY(wait(local.replaceAll({song(1, "a.mp3"), song(2, "b.mp3")})));
    // c.mp3 comes before the refused row, so keeping the old list takes a rollback of whatever the
    // replacement had done so far.
    QVERIFY(!wait(local.replaceAll({song(3, "c.mp3"), song(4, "boom"), song(5, "e.mp3")})));
    const auto kept = wait(local.findAll()).value();
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[1].fileName, QStringLiteral("b.mp3"));
    QCOMPARE(log.count(MyLogLevel::SEVERE, "database write failed"), 3);

    // writesOfOneGroupFailAlone creates boomSetting without IF NOT EXISTS, which would fail if
    // this one were still there.
    raw.exec("DROP TRIGGER boomSetting");
    raw.exec("DROP TRIGGER boomSong");
}

namespace {
enum FailingOp { OpSetSingle, OpSets, OpReplaceAll, OpRemoves, OpClear, OpGroup };
}

void DatabaseTest::failedCommitFails_data()
{
    QTest::addColumn<int>("op");
    QTest::newRow("setSingle") << int(OpSetSingle);
    QTest::newRow("sets of three rows") << int(OpSets);
    QTest::newRow("replaceAll") << int(OpReplaceAll);
    QTest::newRow("removes") << int(OpRemoves);
    QTest::newRow("clearDataBase") << int(OpClear);
    QTest::newRow("writes queued together") << int(OpGroup);
}

void DatabaseTest::failedCommitFails()
{
    QFETCH(int, op);
    auto song = [](qint64 sid) {
        LocalSongEntityDB r;
        r.id = sid;
        r.updateData(songNamed("s", sid), 1000, QStringLiteral("s.mp3"), 10);
        return r;
    };
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("before"), 1200002)));
    QVERIFY(wait(WvnDataBase::localSong().replaceAll({song(1), song(2)})));

    // the disk refuses to write: the commit cannot be stored
    LogCapture log;
    // The count is taken first so that a later rise proves the write really reached the refusing
    // disk and did not fail before it.
    const int refused = FailingVfs::refusedWrites();
    FailingVfs::setFailing(true);
    // Results are only collected while the disk is failing. A check that failed here would leave
    // the function at once and skip the line that turns the disk back on, spoiling the tests that
    // follow.
    QList<bool> results;
    switch (op) {
    case OpSetSingle:
        results << wait(WvnDataBase::setSingle(QStringLiteral("after"), 1200002));
        break;
    case OpSets:
        results << wait(WvnDataBase::singletion().sets({SingletionEntityDB::fromCreate("after", 1200002),
                       SingletionEntityDB::fromCreate("x", 1200003), SingletionEntityDB::fromCreate("y", 1200004)}))
                       .has_value();
        break;
    case OpReplaceAll:
        results << wait(WvnDataBase::localSong().replaceAll({song(3)})).has_value();
        break;
    case OpRemoves:
        results << wait(WvnDataBase::singletion().removes({1200002})).has_value();
        break;
    case OpClear:
        results << wait(WvnDataBase::clearDataBase());
        break;
    case OpGroup: {
        // The hold keeps the worker back until both writes are queued, so they share one
        // transaction and one failed commit must fail both. The replaceAll after them is a write
        // of its own, which makes three results.
        WorkerHold hold;
        std::vector<QCoro::Task<bool>> writes;
        writes.push_back(WvnDataBase::setSingle(QStringLiteral("after"), 1200002));
        writes.push_back(WvnDataBase::setSingle(QStringLiteral("x"), 1200003));
        hold.release();
        for (auto &w : writes)
            results << wait(std::move(w));
        results << wait(WvnDataBase::localSong().replaceAll({song(3)})).has_value();
        break;
    }
    }
    FailingVfs::setFailing(false);

    QVERIFY(!results.contains(true));
    QVERIFY(FailingVfs::refusedWrites() > refused);
    QVERIFY(log.containsText(QStringLiteral("commit failed")));
    // Each write must be logged for itself: one message for a single operation, three for the
    // group.
    QCOMPARE(log.count(MyLogLevel::SEVERE, "database write failed"), results.size());
    // nothing changed, and the database goes on working
    QCOMPARE(settingValue(1200002), QStringLiteral("before"));
    QVERIFY(!settingValue(1200003));
    QCOMPARE(wait(WvnDataBase::localSong().findAll())->size(), 2);
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("later"), 1200002)));
    QCOMPARE(settingValue(1200002), QStringLiteral("later"));
}

void DatabaseTest::writesOfOneGroupFailAlone()
{
    RawDb raw;
    raw.exec("CREATE TRIGGER boomSetting BEFORE INSERT ON SingletionDB WHEN NEW.info_data = 'boom' "
             "BEGIN SELECT RAISE(ABORT, 'boom'); END");
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("old secret"), 1000000)));
    LogCapture log;

    // no usable protection key: a protected write fails and keeps the stored value
    const QString config = Folders::config();
    // The folder is moved away, not deleted, because the key in it is needed again at the end to
    // read the old value.
    QVERIFY(QDir().rename(config, config + ".away"));
    {
        QFile blocker(config); // no key can be made where the folder was
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    DataProtection::resetForTests();
    QVERIFY(!wait(WvnDataBase::setSingle(QStringLiteral("new secret"), 1000000)));

    // writes queued together share a transaction, and each fails or succeeds alone
    QList<bool> results;
    {
        WorkerHold hold;
        std::vector<QCoro::Task<bool>> writes;
        writes.push_back(WvnDataBase::setSingle(QStringLiteral("a"), 1200002));
        writes.push_back(WvnDataBase::setSingle(QStringLiteral("new secret"), 1000000));
        writes.push_back(WvnDataBase::setSingle(QStringLiteral("boom"), 1200003));
        writes.push_back(WvnDataBase::setSingle(QStringLiteral("d"), 1200004));
        hold.release();
        for (auto &w : writes)
            results << wait(std::move(w));
    }
    // In order: a is stored, the secret fails for want of a key, boom is refused by the trigger,
    // and d is stored although two failures came before it.
    QCOMPARE(results, QList<bool>({true, false, false, true}));
    QCOMPARE(settingValue(1200002), QStringLiteral("a"));
    QVERIFY(!settingValue(1200003));
    QCOMPARE(settingValue(1200004), QStringLiteral("d"));
    // One failure comes from the lone write before the group and two from inside it.
    QCOMPARE(log.count(MyLogLevel::SEVERE, "database write failed"), 3);

    QVERIFY(QFile::remove(config));
    QVERIFY(QDir().rename(config + ".away", config));
    DataProtection::resetForTests();
    // The old value still opens once the key is back, so the failed writes left it as it was.
    QCOMPARE(settingValue(1000000), QStringLiteral("old secret"));
    raw.exec("DROP TRIGGER boomSetting");
}

// What a write leaves for after its commit runs once the write is handed over and before
// the next job; it goes with a write that fails, alone or with its whole group, and its
// own failure is logged and touches nothing else.
void DatabaseTest::workAfterACommitRunsOnlyForWhatCommitted()
{
    DbWorker *db = WvnDataBase::database();
    QVERIFY(wait(db->run<bool>(DbWorker::Kind::Write, QStringLiteral("make"), [](DbSession &s) {
        s.exec("CREATE TABLE IF NOT EXISTS afterMarks (mark TEXT)");
        s.exec("DELETE FROM afterMarks");
        return true;
    })));
    // a write that marks `mark` now and leaves `after` for later; `fails` throws after both
    const auto write = [db](const QByteArray &mark, const QByteArray &after, bool fails) {
        // The values are captured by copy, since the job runs later on the worker and the work
        // after the commit later still.
        return db->run<bool>(DbWorker::Kind::Write, QString::fromLatin1(mark), [mark, after, fails](DbSession &s) {
            s.exec("INSERT INTO afterMarks VALUES ('" + mark + "')");
            s.afterCommit([after](DbSession &later) {
                if (after == "boom")
                    throw DbError("boom");
                later.exec("INSERT INTO afterMarks VALUES ('" + after + "')");
            });
            // The throw comes last, so a failing write has by then both inserted its mark and left
            // work for later, and both must vanish.
            if (fails)
                throw DbError("refused");
            return true;
        });
    };
    // Reads the marks in the order they were inserted. A failed read gives the single entry
    // failed, which matches none of the expected lists.
    const auto marks = [db] {
        return wait(db->run<QStringList>(DbWorker::Kind::Read, QStringLiteral("marks"), [](DbSession &s) {
                   QStringList out;
                   DbStatement st = s.prepare("SELECT mark FROM afterMarks ORDER BY rowid");
                   while (st.step())
                       out << st.text(0);
                   return out;
               }))
            .value_or(QStringList{QStringLiteral("failed")});
    };
    LogCapture log;
    QVERIFY(wait(write("a", "a later", false)));
    QCOMPARE(marks(), QStringList({"a", "a later"}));

    // one group: the failed write's work goes with it, the others' runs after the commit
    QList<bool> results;
    {
        WorkerHold hold;
        std::vector<DbOp<bool>> writes;
        writes.push_back(write("b", "b later", false));
        writes.push_back(write("c", "c later", true));
        writes.push_back(write("d", "boom", false));
        writes.push_back(write("e", "e later", false));
        hold.release();
        for (auto &w : writes)
            results << wait(std::move(w)).has_value();
    }
    QCOMPARE(results, QList<bool>({true, false, true, true}));
    // b, d and e are stored by the commit, and the work left for later follows in the same order,
    // so b later and e later stand behind all three. c and its work are missing. d keeps its mark
    // although its own later work threw.
    QCOMPARE(marks(), QStringList({"a", "a later", "b", "d", "e", "b later", "e later"}));
    QVERIFY(log.containsText(QStringLiteral("deferred write failed")));

    // a write alone that fails leaves nothing for later
    QVERIFY(!wait(write("f", "f later", true)));
    QCOMPARE(marks(), QStringList({"a", "a later", "b", "d", "e", "b later", "e later"}));
    QVERIFY(wait(db->run<bool>(DbWorker::Kind::Write, QStringLiteral("drop"), [](DbSession &s) {
        s.exec("DROP TABLE afterMarks");
        return true;
    })));
}

void DatabaseTest::credentialsAreProtectedAtRest()
{
    const QString secret = QStringLiteral("hunter2-秘密");
    for (qint64 key : {1000000, 1000001, 1000002, 1100011, 1140000})
        QVERIFY(wait(WvnDataBase::setSingle(JsonHelper::dump(Json::object({{"passwd", secret}, {"key", key}})), key)));
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("visible-marker"), 1200006)));
    auto &webdav = WvnDataBase::webdav();
    WebdavEntityDB connection;
    connection.id = 31;
    connection.updateData(connectionWith(31, secret), 5);
    QVERIFY(wait(webdav.sets({connection})));

    const QByteArray bytes = storedBytes();
    QVERIFY(bytes.contains("visible-marker")); // the search does see plain values
    QVERIFY(!bytes.contains(secret.toUtf8()));
    // The ASCII half is searched by itself too, since the other characters could be written in an
    // escaped form and the full secret would then not match.
    QVERIFY(!bytes.contains("hunter2"));

    // read back in clear
    QVERIFY(settingValue(1000001)->contains(secret));
    const auto readBack = wait(webdav.gets(ids({31}))).value();
    QCOMPARE(readBack[0]->data()->passwd, secret);

    // a plain value of an earlier version is read as it is and protected at its next write
    RawDb raw;
    raw.exec("UPDATE SingletionDB SET info_data = 'legacy-cookie=abc' WHERE id = 1000002");
    raw.exec(QStringLiteral("UPDATE WebdavEntityDB SET info_data = '%1' WHERE id = 31")
                 .arg(connectionWith(31, "legacy-pass").toString()));
    QCOMPARE(settingValue(1000002), QStringLiteral("legacy-cookie=abc"));
    QCOMPARE(wait(webdav.gets(ids({31})))->first()->data()->passwd, QStringLiteral("legacy-pass"));
    // syncGetDB yields the row for this id with the given value, ready to be put back. Writing the
    // same text again is enough to have it protected.
    auto resync = SingletionEntityDB::syncGetDB(QStringLiteral("legacy-cookie=abc"), 1000002);
    QVERIFY(wait(WvnDataBase::singletion().sets({wait(std::move(resync)).value()})));
    auto rewrite = WebdavEntityDB::syncGetDB(connectionWith(31, "legacy-pass"), 31, 6);
    QVERIFY(wait(webdav.sets({wait(std::move(rewrite)).value()})));
    QVERIFY(raw.one("SELECT info_data FROM SingletionDB WHERE id = 1000002").startsWith(DataProtection::marker));
    QVERIFY(raw.one("SELECT info_data FROM WebdavEntityDB WHERE id = 31").startsWith(DataProtection::marker));
    QCOMPARE(settingValue(1000002), QStringLiteral("legacy-cookie=abc"));

    // a protected value that no longer opens reads as no value
    LogCapture log;
    // The marker announces a protected value, but what follows it was not made by the protection,
    // so it cannot be opened. One warning is expected for it, and no text comes out.
    raw.exec(
        QStringLiteral("UPDATE SingletionDB SET info_data = '%1AAAA' WHERE id = 1000000").arg(DataProtection::marker));
    QVERIFY(!settingValue(1000000));
    QCOMPARE(log.count(MyLogLevel::WARNING, "database"), 1);
}

static int writeSettingsChild()
{
    // The child reports through its exit code: 2 if the database did not open, 3 if the awaited
    // write failed and 0 if it was stored.
    if (!QCoro::waitFor(WvnDataBase::initDataBase()))
        return 2;
    for (int i = 0; i < 20; ++i)
        auto w = WvnDataBase::setSingle(QString::number(i), 1200010);
    // Only this last write is awaited. Writes land in the order they were started, so once it is
    // done the 20 before it are done too and the process may end.
    auto secret = WvnDataBase::setSingle(QStringLiteral("child-secret"), 1000000);
    return QCoro::waitFor(std::move(secret)) ? 0 : 3;
}

static int databaseChild(int argc, char **argv)
{
    // argv[1] is the switch --child that the parent passes, and argv[2] names the job. An unknown
    // or missing job gives 1, which the parent's check of the exit code catches.
    if (argc > 2 && qstrcmp(argv[2], "write-settings") == 0)
        return writeSettingsChild();
    return 1;
}

void DatabaseTest::settingsSurviveReopenInNewProcess()
{
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("parent"), 1200011)));
    // The parent lets go of the database first, so the child works on it alone and the parent
    // later has to read the values back from the disk.
    WvnDataBase::closeForTests();
    {
        LogCapture log;
        QVERIFY(!wait(WvnDataBase::singletion().gets(ids({1200011}))));
        // a failed read gives no row to write back, never a fresh one
        QVERIFY(!wait(SingletionEntityDB::syncGetDB(QStringLiteral("x"), 1200011)));
        QCOMPARE(log.count(MyLogLevel::SEVERE, "database not open"), 2);
    }

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--child", "write-settings"});
    // a sanitizer build's child can take a minute to start on a loaded machine
    QVERIFY(child.waitForFinished(600000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    QVERIFY(wait(WvnDataBase::initDataBase()));
    QCOMPARE(settingValue(1200011), QStringLiteral("parent"));
    QCOMPARE(settingValue(1200010), QStringLiteral("19"));
    // The child protected this value and the parent opens it, so both processes must be using the
    // same key.
    QCOMPARE(settingValue(1000000), QStringLiteral("child-secret"));
}

void DatabaseTest::earlierDatabaseMovesOnceWithoutLoss()
{
    // an earlier version's database under the documents folder, with rows in its log
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("kept"), 1200012)));
    WvnDataBase::closeForTests();
    const QString now = WvnDataBase::folder() + "wavenest.db";
    const QString legacy = WvnDataBase::legacyFile();
    QVERIFY(QDir().mkpath(QFileInfo(legacy).absolutePath()));
    // Rows of the last commits may still be only in the -wal file, so moving the database file
    // alone could lose them. Closing may have removed the two side files, hence the check that
    // each exists.
    for (const QString suffix : {"", "-wal", "-shm"})
        if (QFileInfo::exists(now + suffix))
            QVERIFY(QFile::rename(now + suffix, legacy + suffix));
    QVERIFY(!QFileInfo::exists(now));

    // a data folder that cannot be made: the old database opens where it is, whole
    QVERIFY(QDir(Folders::data()).removeRecursively());
    {
        // With a file in place of the data folder nothing can be moved there, and the start has to
        // fall back on the old place instead of failing or beginning an empty database.
        QFile blocker(Folders::data());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    {
        LogCapture log;
        QVERIFY(wait(WvnDataBase::initDataBase()));
        QCOMPARE(log.count(MyLogLevel::WARNING, "database not moved"), 1);
    }
    QCOMPARE(WvnDataBase::file(), legacy);
    QCOMPARE(settingValue(1200012), QStringLiteral("kept"));
    WvnDataBase::closeForTests();
    QVERIFY(QFile::remove(Folders::data()));

    // the next start moves it, once: opened ahead (as a start does, before its logger
    // runs), and reported when the start takes the open up
    WvnDataBase::openAhead();
    {
        // Capturing starts after openAhead, so the message counted here must come from
        // initDataBase: the move may be done early but is reported only when the start takes it
        // up.
        LogCapture log;
        QVERIFY(wait(WvnDataBase::initDataBase()));
        QCOMPARE(log.count(MyLogLevel::INFO, "database moved"), 1);
    }
    // an open database is not opened ahead again
    WvnDataBase::openAhead();
    // This must fail like a second opening in general. Had openAhead begun another one,
    // initDataBase would have found it to take up.
    QVERIFY(!wait(WvnDataBase::initDataBase()));
    QCOMPARE(WvnDataBase::file(), now);
    QVERIFY(QFileInfo(now).isFile());
    QVERIFY(!QFileInfo::exists(legacy));
    QCOMPARE(settingValue(1200012), QStringLiteral("kept"));
    WvnDataBase::closeForTests();
    // a file at the old place again is left alone: the data folder's wins
    QVERIFY(QFile::copy(now, legacy));
    QVERIFY(wait(WvnDataBase::initDataBase()));
    QCOMPARE(WvnDataBase::file(), now);
    QVERIFY(QFileInfo::exists(legacy));
}

void DatabaseTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

WVN_TEST_MAIN_WITH_CHILD(DatabaseTest, databaseChild)
#include "database_test.moc"
