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
#include "platform/data_protection.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

using TestHistoryRow = HistorySongEntityDBT<TestRecCodec>;
using TestWebdavRow = WebdavEntityDBT<TestRecCodec>;
using TestLocalSongRow = LocalSongEntityDBT<TestRecCodec>;
using TestLyricCacheRow = LyricCacheEntityDBT<TestRecCodec>;

namespace {

QList<qint64> ids(std::initializer_list<qint64> l)
{
    return QList<qint64>(l);
}

std::optional<QString> settingValue(qint64 key)
{
    const auto rows = wait(WvnDataBase::singletion().gets(ids({key})));
    if (!rows || !rows->first())
        return std::nullopt;
    return rows->first()->info.data;
}

QCoro::Task<> recordCompletion(QCoro::Task<bool> write, QList<int> *completed, int i)
{
    const bool ok = co_await write;
    if (ok && QThread::currentThread() == qApp->thread())
        completed->append(i);
}

} // namespace

class DatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartCreatesFoldersAndTables();
    void init();
    void rowBase();
    void managerOperations();
    void engineAssignsIdsThatOnlyGrow();
    void uniqueKeysReplaceOnConflict();
    void useTimeCutoff();
    void writesLandInStartOrder();
    void clearThenWrite();
    void failedWriteIsLoggedAndRolledBack();
    void credentialsAreProtectedAtRest();
    void settingsSurviveReopenInNewProcess();
    void cleanupTestCase();
};

void DatabaseTest::firstStartCreatesFoldersAndTables()
{
    // a folder that cannot be made fails the opening
    QVERIFY(QDir().mkpath(Folders::documents()));
    {
        QFile blocker(Folders::documents() + "/database");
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
    QVERIFY(QDir(Folders::documents()).removeRecursively());

    QVERIFY(!QFileInfo::exists(Folders::documents()));
    QVERIFY2(wait(WvnDataBase::initDataBase(&error)), qPrintable(error));
    QCOMPARE(WvnDataBase::folder(), Folders::documents() + "/database/sqlite/");
    QVERIFY(QFileInfo(WvnDataBase::file()).isFile());

    RawDb raw;
    QCOMPARE(raw.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                        "ORDER BY rowid"),
        dbTableNames());
    QCOMPARE(raw.one("PRAGMA journal_mode"), "wal");
    QVERIFY(wait(WvnDataBase::sizeInBytes()).value_or(0) > 0);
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
    if (WvnDataBase::isOpen())
        QVERIFY(wait(WvnDataBase::clearDataBase()));
}

void DatabaseTest::rowBase()
{
    ManualClock clock(1700000000123LL);
    Clock::install(&clock);
    MyEntityDBBase fresh;
    QCOMPARE(fresh.createdTime, 1700000000123LL);
    QCOMPARE(JsonHelper::dump(fresh.toJson()),
        "{\"createdTime\":1700000000123,\"changeTime\":-1,\"useTime\":-1,\"useNum\":0,\"syncTime\":-1,"
        "\"data\":\"\"}");

    MyEntityDBBase used(std::nullopt, 5, QStringLiteral("d"), std::nullopt, 4);
    clock.advance(10);
    used.addUseData();
    QCOMPARE(used.useNum, 5);
    QCOMPARE(used.useTime, 1700000000133LL);
    used.updateSyncTime(42); // a time in the past is kept as given
    QCOMPARE(used.syncTime, 42);
    used.updateData(QStringLiteral("e"), false, true);
    QCOMPARE(used.changeTime, 1700000000133LL);
    QCOMPARE(used.syncTime, 42);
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
    QCOMPARE(QString::fromStdString(rowJson["info"].get<std::string>()), JsonHelper::dump(rows[0].info.toJson()));

    const auto got = wait(settings.gets(ids({9, 3, 5}))).value();
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[0]->id, 9);
    QVERIFY(!got[1]);
    QCOMPARE(got[2]->info.data, QStringLiteral("five"));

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
    QCOMPARE(wait(WvnDataBase::plugins().setsByFun(none)).value(), QList<qint64>());
    QCOMPARE(wait(WvnDataBase::plugins().gets(ids({3, 4}))).value()[0]->info.data,
        JsonHelper::dump(Json::object({{"tag", 3}})));
}

void DatabaseTest::engineAssignsIdsThatOnlyGrow()
{
    auto row = [](const QString &path) {
        return SongHashEntityDB::fromCreate(10, QStringLiteral("m"), QStringLiteral("s"), {}, path, 1);
    };
    QCOMPARE(row("a").id, kAutoIncrementId);
    const auto first = wait(WvnDataBase::songHash().sets({row("a"), row("b")})).value();
    QVERIFY(first[0] > 0 && first[1] > first[0]);
    // the newest row is replaced through the unique path; its successor still gets a higher id
    const auto second = wait(WvnDataBase::songHash().sets({row("b")})).value();
    QVERIFY(second[0] > first[1]);
    const auto stored = wait(WvnDataBase::songHash().findAll()).value();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[1].id, second[0]);

    // history: ids in the order of insertion, read back newest first
    MyCollectionManager<TestHistoryRow> history;
    TestHistoryRow a, b;
    a.updateData({"a", 1});
    b.updateData({"b", 2});
    const auto hid = wait(history.sets({a, b})).value();
    QVERIFY(hid[1] > hid[0]);
    const auto newest = wait(TestHistoryRow::findNewestFirst()).value();
    QCOMPARE(newest.size(), 2);
    QCOMPARE(newest[0].data()->name, QStringLiteral("b"));
    QCOMPARE(wait(TestHistoryRow::findNewestFirst(1))->size(), 1);
    // an id is never handed out twice, even after its row was deleted
    QCOMPARE(wait(history.removes({hid[1]})).value(), 1);
    QVERIFY(wait(history.sets({a})).value()[0] > hid[1]);
}

void DatabaseTest::uniqueKeysReplaceOnConflict()
{
    // song digests: one row per normalised path
    const auto h1 = wait(WvnDataBase::songHash().sets(
                             {SongHashEntityDB::fromCreate(1, QStringLiteral("m1"), {}, {}, "C:\\music\\a.mp3", 5)}))
                        .value();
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
    QCOMPARE(waves.size(), 2);
    QCOMPARE(waves[1].audioSrcKey, QStringLiteral("k"));
    QCOMPARE(waves[1].info.data, QStringLiteral("[3]"));

    // cached lyrics: one row per key and origin
    auto lyric = [](const QString &key, qint64 code, const QString &text) {
        return TestLyricCacheRow::fromCreate("src", key, TestRec {text, code}, {}, {}, {}, code, {});
    };
    MyCollectionManager<TestLyricCacheRow> cache;
    QVERIFY(wait(cache.sets({lyric("k", 1, "tags"), lyric("k", 2, "file")})));
    QVERIFY(wait(cache.sets({lyric("k", 1, "tags again")})));
    const auto lyrics = wait(cache.findAll()).value();
    QCOMPARE(lyrics.size(), 2);
    QCOMPARE(lyrics[0].lyricSrcType, 2);
    QCOMPARE(lyrics[1].lyricSrcType, 1);
    QCOMPARE(lyrics[1].data()->name, QStringLiteral("tags again"));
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
    QCOMPARE(completed.size(), 300);
    for (int i = 0; i < completed.size(); ++i)
        QCOMPARE(completed[i], i);

    // without the clear, the last write of a key is the one that stays
    for (int i = 0; i < 100; ++i)
        auto w = WvnDataBase::setSingle(QString::number(i), 1200003);
    QCOMPARE(settingValue(1200003), QStringLiteral("99"));
}

void DatabaseTest::clearThenWrite()
{
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("v"), 1200002)));
    QVERIFY(wait(WvnDataBase::songHash().sets({SongHashEntityDB::fromCreate(1, {}, {}, {}, "/a", 1)})));
    TestHistoryRow h;
    h.updateData({"a", 1});
    MyCollectionManager<TestHistoryRow> history;
    QVERIFY(wait(history.sets({h})));
    QVERIFY(wait(WvnDataBase::plugins().sets({PluginEntityDB::fromCreate(Json::object(), 1)})));

    QVERIFY(wait(WvnDataBase::clearDataBase()));
    RawDb raw;
    for (const QString &table : dbTableNames())
        QCOMPARE(raw.one(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)), QStringLiteral("0"));

    // the managers stay valid without reopening
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("w"), 1200002)));
    QCOMPARE(settingValue(1200002), QStringLiteral("w"));
    QVERIFY(wait(history.sets({h})));
    QCOMPARE(wait(history.findAll())->size(), 1);
}

void DatabaseTest::failedWriteIsLoggedAndRolledBack()
{
    RawDb raw;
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
    QCOMPARE(wait(WvnDataBase::singletion().findAll())->size(), 0);

    // a write nobody waits for is logged just the same
    {
        auto unawaited = WvnDataBase::setSingle(QStringLiteral("boom"), 4);
    }
    QVERIFY(!settingValue(4));
    QCOMPARE(log.count(MyLogLevel::SEVERE, "database write failed"), 2);

    // replacing the local list: a failure halfway leaves the old list whole
    auto song = [](qint64 sid, const QString &file) {
        TestLocalSongRow r;
        r.id = sid;
        r.updateData({file, sid}, 1000, file, 10);
        return r;
    };
    MyCollectionManager<TestLocalSongRow> local;
    QVERIFY(wait(local.replaceAll({song(1, "a.mp3"), song(2, "b.mp3")})));
    QVERIFY(!wait(local.replaceAll({song(3, "c.mp3"), song(4, "boom"), song(5, "e.mp3")})));
    const auto kept = wait(local.findAll()).value();
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[1].fileName, QStringLiteral("b.mp3"));
    QCOMPARE(log.count(MyLogLevel::SEVERE, "database write failed"), 3);

    raw.exec("DROP TRIGGER boomSetting");
    raw.exec("DROP TRIGGER boomSong");
}

void DatabaseTest::credentialsAreProtectedAtRest()
{
    const QString secret = QStringLiteral("hunter2-秘密");
    for (qint64 key : {1000000, 1000001, 1000002, 1100011, 1140000})
        QVERIFY(wait(WvnDataBase::setSingle(JsonHelper::dump(Json::object({{"passwd", secret}, {"key", key}})), key)));
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("visible-marker"), 1200006)));
    MyCollectionManager<TestWebdavRow> webdav;
    TestWebdavRow connection;
    connection.id = 31;
    connection.updateData({secret, 31}, 5);
    QVERIFY(wait(webdav.sets({connection})));

    const QByteArray bytes = storedBytes();
    QVERIFY(bytes.contains("visible-marker")); // the search does see plain values
    QVERIFY(!bytes.contains(secret.toUtf8()));
    QVERIFY(!bytes.contains("hunter2"));

    // read back in clear
    QVERIFY(settingValue(1000001)->contains(secret));
    const auto readBack = wait(webdav.gets(ids({31}))).value();
    QCOMPARE(readBack[0]->data()->name, secret);

    // a plain value of an earlier version is read as it is and protected at its next write
    RawDb raw;
    raw.exec("UPDATE SingletionDB SET info_data = 'legacy-cookie=abc' WHERE id = 1000002");
    raw.exec(QStringLiteral("UPDATE WebdavEntityDB SET info_data = '%1' WHERE id = 31")
                 .arg(TestRecCodec::toText({"legacy-pass", 31})));
    QCOMPARE(settingValue(1000002), QStringLiteral("legacy-cookie=abc"));
    QCOMPARE(wait(webdav.gets(ids({31})))->first()->data()->name, QStringLiteral("legacy-pass"));
    auto resync = SingletionEntityDB::syncGetDB(QStringLiteral("legacy-cookie=abc"), 1000002);
    QVERIFY(wait(WvnDataBase::singletion().sets({wait(std::move(resync))})));
    auto rewrite = TestWebdavRow::syncGetDB({"legacy-pass", 31}, 31, 6);
    QVERIFY(wait(webdav.sets({wait(std::move(rewrite))})));
    QVERIFY(raw.one("SELECT info_data FROM SingletionDB WHERE id = 1000002").startsWith(DataProtection::marker));
    QVERIFY(raw.one("SELECT info_data FROM WebdavEntityDB WHERE id = 31").startsWith(DataProtection::marker));
    QCOMPARE(settingValue(1000002), QStringLiteral("legacy-cookie=abc"));

    // a protected value that no longer opens reads as no value
    LogCapture log;
    raw.exec(
        QStringLiteral("UPDATE SingletionDB SET info_data = '%1AAAA' WHERE id = 1000000").arg(DataProtection::marker));
    QVERIFY(!settingValue(1000000));
    QCOMPARE(log.count(MyLogLevel::WARNING, "database"), 1);
}

static int writeSettingsChild()
{
    if (!QCoro::waitFor(WvnDataBase::initDataBase()))
        return 2;
    for (int i = 0; i < 20; ++i)
        auto w = WvnDataBase::setSingle(QString::number(i), 1200010);
    auto secret = WvnDataBase::setSingle(QStringLiteral("child-secret"), 1000000);
    return QCoro::waitFor(std::move(secret)) ? 0 : 3;
}

static int databaseChild(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[2], "write-settings") == 0)
        return writeSettingsChild();
    return 1;
}

void DatabaseTest::settingsSurviveReopenInNewProcess()
{
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("parent"), 1200011)));
    WvnDataBase::closeForTests();
    {
        LogCapture log;
        QVERIFY(!wait(WvnDataBase::singletion().gets(ids({1200011}))));
        QCOMPARE(log.count(MyLogLevel::SEVERE, "database not open"), 1);
    }

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--child", "write-settings"});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    QVERIFY(wait(WvnDataBase::initDataBase()));
    QCOMPARE(settingValue(1200011), QStringLiteral("parent"));
    QCOMPARE(settingValue(1200010), QStringLiteral("19"));
    QCOMPARE(settingValue(1000000), QStringLiteral("child-secret"));
}

void DatabaseTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

WVN_TEST_MAIN_WITH_CHILD(DatabaseTest, databaseChild)
#include "database_test.moc"
