// The local-songs list written and read whole (songs decoded), a playlist's 10,000
// songs saved for the first time, and settings writes started without waiting; each
// beside raw SQLite doing the same work on a file of its own in the same run (same
// table, same values, WAL, synchronous=NORMAL, each write committed).
// On a shared machine the others' disk writes swing these ratios from run to run:
// TMPDIR=/dev/shm keeps both files in memory and leaves the work that differs. The
// playlist save is also timed in pairs with its reference, with the process's CPU
// time beside the clock, so a load that comes and goes falls on both alike. The save's
// clock runs until the log's checkpoint is done on both sides: raw SQLite runs it inside
// the commit, the program's worker right after it has answered the save.
#include "database/manager/database.h"
#include "database/manager/db_worker.h"
#include "database/sql/local_song.h"
#include "database/sql/singletion.h"
#include "entity/song_entity.h"
#include "database/sql/record_rows.h"
#include "local_rows.h"
#include "plain_songs.h"
#include "platform/folders.h"
#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

using LocalRow = LocalSongEntityDB;

QString g_rawFile;

QList<LocalRow> localList(int n)
{
    return LocalRows::make(n);
}

// A second connection on a file of its own, with the tables the program makes.
class RawSqlite {
public:
    RawSqlite()
    {
        sqlite3_open_v2(g_rawFile.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec("CREATE TABLE IF NOT EXISTS \"LocalSongEntityDB\" (id INTEGER PRIMARY KEY, getId INTEGER, "
             "info_createdTime INTEGER, info_changeTime INTEGER, info_useTime INTEGER, info_useNum INTEGER, "
             "info_syncTime INTEGER, info_data TEXT, \"duration\" INTEGER, \"fileName\" TEXT, \"size\" INTEGER)");
        exec("CREATE INDEX IF NOT EXISTS \"LocalSongEntityDB_fileName\" ON \"LocalSongEntityDB\" (\"fileName\")");
        exec("CREATE TABLE IF NOT EXISTS \"SongEntityDB\" (id INTEGER PRIMARY KEY, getId INTEGER, "
             "info_createdTime INTEGER, info_changeTime INTEGER, info_useTime INTEGER, info_useNum INTEGER, "
             "info_syncTime INTEGER, info_data TEXT)");
        exec("CREATE TABLE IF NOT EXISTS \"SingletionDB\" (id INTEGER PRIMARY KEY, getId INTEGER, "
             "info_createdTime INTEGER, info_changeTime INTEGER, info_useTime INTEGER, info_useNum INTEGER, "
             "info_syncTime INTEGER, info_data TEXT)");
    }
    ~RawSqlite()
    {
        for (auto *st : m_stmts)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    void exec(const char *sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        m_stmts << st;
        return st;
    }
    static void bindText(sqlite3_stmt *st, int i, const QString &s)
    {
        const QByteArray u = s.toUtf8();
        sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    static void bindOpt(sqlite3_stmt *st, int i, const std::optional<qint64> &v)
    {
        if (v)
            sqlite3_bind_int64(st, i, *v);
        else
            sqlite3_bind_null(st, i);
    }

private:
    sqlite3 *m_db = nullptr;
    QList<sqlite3_stmt *> m_stmts;
};

// A row's values as SQLite takes them, made before the clock runs: the payload as the
// program writes it (UTF-8) and the file name's UTF-8.
struct RawLocalRow {
    qint64 id = 0;
    MyEntityDBBase info;
    QByteArray payload;
    QByteArray fileName;
    std::optional<qint64> duration;
    std::optional<qint64> size;
};

QList<RawLocalRow> rawRows(const QList<LocalRow> &rows)
{
    QList<RawLocalRow> out;
    out.reserve(rows.size());
    for (const auto &r : rows) {
        const DbRawRow raw = r.toRaw();
        out << RawLocalRow{r.id, r.info,
                           raw.utf8Data.isNull() ? raw.data.value_or(QString()).toUtf8() : raw.utf8Data,
                           r.fileName.value_or(QString()).toUtf8(), r.duration, r.size};
    }
    return out;
}

// The same rows, put by hand: one transaction that empties the table and inserts them.
void rawReplaceAll(RawSqlite &raw, sqlite3_stmt *insert, const QList<RawLocalRow> &rows)
{
    raw.exec("BEGIN IMMEDIATE");
    raw.exec("DELETE FROM \"LocalSongEntityDB\"");
    for (const auto &r : rows) {
        sqlite3_bind_int64(insert, 1, r.id);
        sqlite3_bind_int64(insert, 2, r.id);
        RawSqlite::bindOpt(insert, 3, r.info.createdTime);
        RawSqlite::bindOpt(insert, 4, r.info.changeTime);
        RawSqlite::bindOpt(insert, 5, r.info.useTime);
        sqlite3_bind_int64(insert, 6, r.info.useNum);
        RawSqlite::bindOpt(insert, 7, r.info.syncTime);
        sqlite3_bind_text(insert, 8, r.payload.constData(), int(r.payload.size()), SQLITE_STATIC);
        RawSqlite::bindOpt(insert, 9, r.duration);
        sqlite3_bind_text(insert, 10, r.fileName.constData(), int(r.fileName.size()), SQLITE_STATIC);
        RawSqlite::bindOpt(insert, 11, r.size);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    raw.exec("COMMIT");
}

const char *kRawInsertSong = "INSERT OR REPLACE INTO \"LocalSongEntityDB\" (id, getId, info_createdTime, "
                             "info_changeTime, info_useTime, info_useNum, info_syncTime, info_data, \"duration\", "
                             "\"fileName\", \"size\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

void BM_LocalListWrite10k(benchmark::State &state)
{
    const auto rows = localList(10000);
    for (auto _ : state) {
        const auto ids = QCoro::waitFor(WvnDataBase::localSong().replaceAll(rows));
        if (!ids || ids->size() != rows.size())
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * rows.size());
}
BENCHMARK(BM_LocalListWrite10k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LocalListWrite10k_RawSqlite(benchmark::State &state)
{
    const auto rows = rawRows(localList(10000));
    RawSqlite raw;
    sqlite3_stmt *insert = raw.prepare(kRawInsertSong);
    for (auto _ : state)
        rawReplaceAll(raw, insert, rows);
    state.SetItemsProcessed(state.iterations() * rows.size());
}
BENCHMARK(BM_LocalListWrite10k_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LocalListRead10k(benchmark::State &state)
{
    QCoro::waitFor(WvnDataBase::localSong().replaceAll(localList(10000)));
    for (auto _ : state) {
        const auto rows = QCoro::waitFor(WvnDataBase::localSong().findAll());
        if (!rows || rows->size() != 10000)
            state.SkipWithError("read failed");
        if (state.range(0)) // every song decoded, as the start-up load does
            for (const auto &r : *rows)
                benchmark::DoNotOptimize(r.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LocalListRead10k)->ArgName("decode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads every row into texts and numbers, as the program's reader does before decoding.
void BM_LocalListRead10k_RawSqlite(benchmark::State &state)
{
    RawSqlite raw;
    rawReplaceAll(raw, raw.prepare(kRawInsertSong), rawRows(localList(10000)));
    sqlite3_stmt *select = raw.prepare("SELECT id, info_createdTime, info_changeTime, info_useTime, info_useNum, "
                                       "info_syncTime, info_data, \"duration\", \"fileName\", \"size\" FROM "
                                       "\"LocalSongEntityDB\" ORDER BY id ASC");
    for (auto _ : state) {
        raw.exec("BEGIN");
        int n = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(select, 0));
            for (int col : {1, 2, 3, 4, 5, 7, 9})
                benchmark::DoNotOptimize(sqlite3_column_int64(select, col));
            for (int col : {6, 8}) {
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(select, col));
                QString text = QString::fromUtf8(p, sqlite3_column_bytes(select, col));
                benchmark::DoNotOptimize(text);
            }
            ++n;
        }
        sqlite3_reset(select);
        raw.exec("COMMIT");
        if (n != 10000)
            state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LocalListRead10k_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

// A playlist's songs saved as the playlist store saves them, from records that were
// never written before (their text forms not yet built), to the committed row.
bool saveSongs(const QList<SongEntity_c> &songs)
{
    const auto ids = QCoro::waitFor(WvnDataBase::song().sets({SongEntityDB::fromCreate(songs, 200)}));
    return ids && ids->size() == 1;
}

// The database's worker copies a grown log into the file after it has handed the write's
// result over, where raw SQLite does it inside the commit: an empty job queued behind
// the save ends once that copy is done.
QCoro::Task<bool> afterCheckpoint()
{
    DbWorker *worker = WvnDataBase::database();
    if (!worker)
        co_return false;
    auto op = worker->run<int>(DbWorker::Kind::Plain, QStringLiteral("bench: after the checkpoint"),
                               [](DbSession &) { return 0; });
    co_return (co_await op).has_value();
}

bool checkpointDone()
{
    return QCoro::waitFor(afterCheckpoint());
}

// The same text built by plain nlohmann from the songs held as UTF-8, and put in one
// committed row by hand.
class PlainSave {
public:
    PlainSave()
        : m_plain(PlainSongs::plainSongs(10000))
        , m_put(m_raw.prepare("INSERT OR REPLACE INTO \"SongEntityDB\" (id, getId, info_createdTime, "
                              "info_changeTime, info_useTime, info_useNum, info_syncTime, info_data) "
                              "VALUES (200, 200, ?, NULL, NULL, 0, NULL, ?)"))
    {
    }
    void save()
    {
        const std::string text = PlainSongs::plainWrite(m_plain);
        m_raw.exec("BEGIN IMMEDIATE");
        sqlite3_bind_int64(m_put, 1, MyEntityDBBase::now());
        sqlite3_bind_text(m_put, 2, text.data(), int(text.size()), SQLITE_STATIC);
        sqlite3_step(m_put);
        sqlite3_reset(m_put);
        m_raw.exec("COMMIT");
    }

private:
    std::vector<PlainSongs::PlainSong> m_plain;
    RawSqlite m_raw;
    sqlite3_stmt *m_put;
};

// CPU time of the whole process: the program's save runs partly on the database's thread
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BM_PlaylistSongsSave10k(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<QList<SongEntity_c>> songs = PlainSongs::makeSongs(10000);
        state.ResumeTiming();
        // the log's copy counted, as the reference's commit counts it
        if (!saveSongs(*songs) || !checkpointDone())
            state.SkipWithError("write failed");
        state.PauseTiming();
        songs.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaylistSongsSave10k)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(3);

void BM_PlaylistSongsSave10k_RawSqlite(benchmark::State &state)
{
    PlainSave plain;
    for (auto _ : state)
        plain.save();
}
BENCHMARK(BM_PlaylistSongsSave10k_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(3);

// The two saves in pairs, the reference first in every other pair, so a load that comes
// and goes on a shared machine falls on both alike; clock and process CPU of each.
struct PairedTimes {
    QList<double> wall[2], cpu[2];
    // the program's save until the caller has its answer, before the log is copied back
    QList<double> answeredWall, answeredCpu;
};
PairedTimes g_paired;

void BM_PlaylistSongsSave10k_Paired(benchmark::State &state)
{
    PlainSave plain;
    bool referenceFirst = false;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<QList<SongEntity_c>> songs = PlainSongs::makeSongs(10000);
        state.ResumeTiming();
        for (int k = 0; k < 2; ++k) {
            const bool reference = (k == 0) == referenceFirst;
            QElapsedTimer clock;
            const double cpu0 = processCpuMs();
            clock.start();
            if (reference) {
                plain.save();
            } else {
                if (!saveSongs(*songs))
                    state.SkipWithError("write failed");
                g_paired.answeredWall << clock.nsecsElapsed() / 1e6;
                g_paired.answeredCpu << processCpuMs() - cpu0;
                if (!checkpointDone())
                    state.SkipWithError("write failed");
            }
            g_paired.wall[reference] << clock.nsecsElapsed() / 1e6;
            g_paired.cpu[reference] << processCpuMs() - cpu0;
        }
        referenceFirst = !referenceFirst;
        state.PauseTiming();
        songs.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaylistSongsSave10k_Paired)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(6);

double medianOf(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printPaired(const PairedTimes &t)
{
    if (t.wall[0].isEmpty())
        return;
    std::printf("\na playlist's 10,000 songs saved, in %lld pairs with plain nlohmann and raw SQLite (ms);\n"
                "the log's checkpoint counted on both sides (raw SQLite runs it inside its commit, the program's\n"
                "worker right after it has answered the save):\n",
        static_cast<long long>(t.wall[0].size()));
    const char *names[2] = {"clock", "process CPU"};
    const QList<double> *of[2] = {t.wall, t.cpu};
    const QList<double> *answered[2] = {&t.answeredWall, &t.answeredCpu};
    for (int m = 0; m < 2; ++m) {
        const QList<double> &subject = of[m][0], &reference = of[m][1];
        std::printf("  %s: saved min %.1f median %.1f; reference min %.1f median %.1f; ratio of medians %.2fx, of mins %.2fx\n",
            names[m], *std::min_element(subject.begin(), subject.end()), medianOf(subject),
            *std::min_element(reference.begin(), reference.end()), medianOf(reference),
            medianOf(subject) / medianOf(reference),
            *std::min_element(subject.begin(), subject.end()) / *std::min_element(reference.begin(), reference.end()));
    }
    for (int m = 0; m < 2; ++m) {
        const QList<double> &subject = *answered[m], &reference = of[m][1];
        std::printf("  %s, the save until its caller has the answer (the checkpoint after it not counted): median "
                    "%.1f, %.2fx the reference's median with its checkpoint\n",
            names[m], medianOf(subject), medianOf(subject) / medianOf(reference));
    }
}

void BM_SettingsWrites10kUnawaited(benchmark::State &state)
{
    for (auto _ : state) {
        QCoro::Task<bool> last;
        for (int i = 0; i < 10000; ++i)
            last = WvnDataBase::setSingle(QString::number(i), 1300000 + i % 50);
        if (!QCoro::waitFor(std::move(last)))
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SettingsWrites10kUnawaited)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same writes, each awaited before the next is started: nothing is queued
// behind a write, so each commits alone (what every write cost before grouping).
void BM_SettingsWrites10kAwaitedEach(benchmark::State &state)
{
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            if (!QCoro::waitFor(WvnDataBase::setSingle(QString::number(i), 1300000 + i % 50))) {
                state.SkipWithError("write failed");
                break;
            }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SettingsWrites10kAwaitedEach)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 10,000 row writes by hand: each committed alone (range 0), or all in one
// transaction (range 1), the bound that grouping the queued writes approaches.
void BM_SettingsWrites10k_RawSqlite(benchmark::State &state)
{
    RawSqlite raw;
    sqlite3_stmt *put = raw.prepare("INSERT OR REPLACE INTO \"SingletionDB\" (id, getId, info_createdTime, "
                                    "info_changeTime, info_useTime, info_useNum, info_syncTime, info_data) "
                                    "VALUES (?, ?, ?, NULL, NULL, 0, NULL, ?)");
    sqlite3_stmt *begin = raw.prepare("BEGIN IMMEDIATE");
    sqlite3_stmt *commit = raw.prepare("COMMIT");
    auto run = [](sqlite3_stmt *st) {
        sqlite3_step(st);
        sqlite3_reset(st);
    };
    const bool oneTransaction = state.range(0);
    for (auto _ : state) {
        if (oneTransaction)
            run(begin);
        for (int i = 0; i < 10000; ++i) {
            if (!oneTransaction)
                run(begin);
            const qint64 key = 1300000 + i % 50;
            sqlite3_bind_int64(put, 1, key);
            sqlite3_bind_int64(put, 2, key);
            sqlite3_bind_int64(put, 3, MyEntityDBBase::now());
            RawSqlite::bindText(put, 4, QString::number(i));
            run(put);
            if (!oneTransaction)
                run(commit);
        }
        if (oneTransaction)
            run(commit);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SettingsWrites10k_RawSqlite)
    ->ArgName("oneTransaction")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    Folders::redirect(home.path());
    g_rawFile = home.filePath(QStringLiteral("raw.db"));
    if (!QCoro::waitFor(WvnDataBase::initDataBase()))
        return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter ratios;
    benchmark::RunSpecifiedBenchmarks(&ratios);
    ratios.printRatios("local-songs list written, against raw SQLite (ms)", "BM_LocalListWrite10k_RawSqlite/real_time",
                       {"BM_LocalListWrite10k/real_time"});
    ratios.printRatios("local-songs list read, against raw SQLite (ms)", "BM_LocalListRead10k_RawSqlite/real_time",
                       {"BM_LocalListRead10k/decode:0/real_time", "BM_LocalListRead10k/decode:1/real_time"});
    ratios.printRatios("a playlist's 10,000 songs saved with the log's checkpoint, against plain nlohmann and raw "
                       "SQLite committing with its checkpoint (ms)",
                       "BM_PlaylistSongsSave10k_RawSqlite/min_time:3.000/process_time/real_time",
                       {"BM_PlaylistSongsSave10k/min_time:3.000/process_time/real_time"});
    printPaired(g_paired);
    ratios.printRatios("10,000 settings writes, against raw SQLite committing each (ms)",
                       "BM_SettingsWrites10k_RawSqlite/oneTransaction:0/real_time",
                       {"BM_SettingsWrites10kUnawaited/real_time", "BM_SettingsWrites10kAwaitedEach/real_time",
                        "BM_SettingsWrites10k_RawSqlite/oneTransaction:1/real_time"});
    WvnDataBase::closeForTests();
    return 0;
}
