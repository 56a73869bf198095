// The local-library scan on a generated library of 10,000 distinct files (each file's
// bytes differ: its own title tag, or its own length when untagged) and 40 broken ones,
// kept in the build folder (bench_library_data/) and made on the first run only; warm
// page cache. In the same run:
//   BM_TagLibFloor         TagLib alone over the same files on 8 threads: tags and
//                          audio properties, nothing else (the floor)
//   BM_FirstScan           a full scan (walk, probes, records, categories, sort, one
//                          written list), timed until the pools have no work left
//   BM_UnchangedRescan     an incremental scan of the same library: nothing probed, the
//                          broken files included
// The summary gives files per second, the scan's ratio to the floor, and the share of
// the process's CPU time that the UI thread spent during the first scans.
#include "database/manager/database.h"
#include "manager/media_probe.h"
#include "platform/folders.h"
#include "store/library/local_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <benchmark/benchmark.h>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr int kFiles = 10000;
constexpr int kBroken = 40;

QString g_base;
QStringList g_paths;
double g_floorSeconds = 0;
double g_scanSeconds = 0;
double g_rescanSeconds = 0;
double g_uiCpu = 0;
double g_processCpu = 0;

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

bool ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

// 10,000 files in 50 folders: five formats, tagged with Chinese names or not.
bool makeLibrary(const QString &dir)
{
    if (QFile::exists(dir + "/.complete"))
        return true;
    QDir(dir).removeRecursively();
    const QString base = dir + "/base";
    QDir().mkpath(base);
    const QStringList tone{"-f", "lavfi", "-i", "sine=frequency=440:duration=6"};
    const QList<QPair<QString, QStringList>> kinds{
        {"a.mp3", QStringList{"-metadata", "title=晴天", "-metadata", "artist=周杰伦/费玉清", "-metadata", "album=叶惠美"}},
        {"b.mp3", QStringList{"-map_metadata", "-1"}},
        {"c.flac", QStringList{"-metadata", "title=七里香", "-metadata", "artist=周杰伦", "-metadata", "track=2"}},
        {"d.ogg", QStringList{"-c:a", "libvorbis", "-metadata", "title=Song", "-metadata", "artist=A;B"}},
        {"e.m4a", QStringList{"-c:a", "aac", "-metadata", "title=稻香", "-metadata", "album=魔杰座"}},
    };
    for (const auto &[name, args] : kinds)
        if (!ffmpeg(tone + args + QStringList{base + "/" + name}))
            return false;
    const QString tree = dir + "/tree";
    for (int i = 0; i < kFiles; ++i) {
        const auto &kind = kinds[i % kinds.size()].first;
        const QString folder = tree + QStringLiteral("/专辑%1").arg(i % 50, 2, 10, QChar('0'));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/%1 歌曲.%2").arg(i, 5, 10, QChar('0')).arg(kind.section('.', 1));
        if (!QFile::copy(base + "/" + kind, path))
            return false;
        if (kind == "b.mp3") {
            // untagged: its own length, a few bytes short of the last frame's end
            QFile f(path);
            if (!f.resize(f.size() - 1 - i / 5 % 300))
                return false;
            continue;
        }
        TagLib::FileRef ref(QFile::encodeName(path).constData(), false);
        if (ref.isNull() || !ref.tag())
            return false;
        ref.tag()->setTitle(TagLib::String(ref.tag()->title().to8Bit(true) + " " + std::to_string(i), TagLib::String::UTF8));
        if (!ref.save())
            return false;
    }
    // files that give no song: noise named as audio
    for (int i = 0; i < kBroken; ++i) {
        QFile f(tree + QStringLiteral("/坏文件/%1.mp3").arg(i));
        QDir().mkpath(QFileInfo(f).absolutePath());
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QByteArray noise(4096 + i, Qt::Uninitialized);
        for (int k = 0; k < noise.size(); ++k)
            noise[k] = char((k * 7919 + i * 31) % 251);
        f.write(noise);
    }
    QDir(base).removeRecursively();
    QFile done(dir + "/.complete");
    return done.open(QIODevice::WriteOnly);
}

QStringList listFiles(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir + "/tree", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

void warm(const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            f.readAll();
    }
}

// Work the scan leaves to the pools (probes, digests) ends before the clock stops.
void drain()
{
    for (int i = 0; i < 3; ++i) {
        WvnMediaProbe_c::pool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

bool load(LocalLibrary &lib, bool increment)
{
    LocalLibrary::LoadOptions o;
    o.incrementScan = increment;
    return QCoro::waitFor(lib.load_localSongs(SongHashCalcType_e::None, true, false, o));
}

void BM_TagLibFloor(benchmark::State &state)
{
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    for (auto _ : state) {
        std::atomic<int> read{0};
        QtConcurrent::blockingMap(&pool, g_paths, [&read](const QString &path) {
            TagLib::FileRef ref(QFile::encodeName(path).constData(), true, TagLib::AudioProperties::Average);
            if (ref.isNull() || !ref.tag() || !ref.audioProperties())
                return;
            const TagLib::String title = ref.tag()->title();
            const TagLib::String artist = ref.tag()->artist();
            const TagLib::String album = ref.tag()->album();
            benchmark::DoNotOptimize(title.size() + artist.size() + album.size());
            if (ref.audioProperties()->lengthInMilliseconds() > 0)
                ++read;
        });
        if (read != kFiles) {
            state.SkipWithError("TagLib did not read every song");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}
BENCHMARK(BM_TagLibFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FirstScan(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        LocalLibrary lib;
        lib.localFileConfig.edit().paths = {g_base + "/tree"};
        lib.localFileConfig.edit().limitSize = -1;
        const double ui0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double all0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        state.ResumeTiming();
        const bool ok = load(lib, false);
        drain();
        state.PauseTiming();
        g_uiCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - ui0;
        g_processCpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - all0;
        if (!ok || lib.localSongsList.song.size() != kFiles || lib.lastScan().unreadable != kBroken) {
            state.SkipWithError("the scan did not find the 10,000 songs and the broken files");
            return;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}
BENCHMARK(BM_FirstScan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UnchangedRescan(benchmark::State &state)
{
    LocalLibrary lib;
    lib.localFileConfig.edit().paths = {g_base + "/tree"};
    lib.localFileConfig.edit().limitSize = -1;
    if (!load(lib, false) || lib.localSongsList.song.size() != kFiles) {
        state.SkipWithError("the first scan failed");
        return;
    }
    drain();
    for (auto _ : state) {
        const bool ok = load(lib, true);
        drain();
        if (!ok || lib.scanFilesToProbe() != 0 || lib.lastScan().unreadable != kBroken) {
            state.SkipWithError("the rescan probed files");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}
BENCHMARK(BM_UnchangedRescan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            const std::string name = r.benchmark_name();
            const double seconds = r.GetAdjustedRealTime() / 1000.0;
            if (name.rfind("BM_TagLibFloor", 0) == 0)
                g_floorSeconds = seconds;
            else if (name.rfind("BM_FirstScan", 0) == 0)
                g_scanSeconds = seconds;
            else if (name.rfind("BM_UnchangedRescan", 0) == 0)
                g_rescanSeconds = seconds;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    Folders::redirect(home.path());
    g_base = QCoreApplication::applicationDirPath() + "/bench_library_data";
    if (!makeLibrary(g_base)) {
        std::fprintf(stderr, "could not make the library\n");
        return 1;
    }
    g_paths = listFiles(g_base);
    g_paths.removeIf([](const QString &p) { return p.contains(QStringLiteral("/坏文件/")); });
    warm(listFiles(g_base));
    if (!QCoro::waitFor(WvnDataBase::initDataBase())) {
        std::fprintf(stderr, "could not open the database\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    drain();
    if (g_floorSeconds > 0 && g_scanSeconds > 0)
        std::printf("\nfirst scan of %d files: %.0f files/s, %.2fx the TagLib floor (%.0f files/s on 8 threads); "
                    "UI thread %.1f %% of the process's CPU time; unchanged rescan %.3f s\n",
                    kFiles, kFiles / g_scanSeconds, g_scanSeconds / g_floorSeconds, kFiles / g_floorSeconds,
                    g_processCpu > 0 ? 100.0 * g_uiCpu / g_processCpu : 0.0, g_rescanSeconds);
    WvnDataBase::closeForTests();
    return 0;
}
