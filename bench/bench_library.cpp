// The local-library scan on generated libraries, kept in the build folder
// (bench_library_data/) and made by ffmpeg on the first run only:
//   BM_FirstScan           a full scan of 2,000 files (walk, probes, categories, sort,
//                          one written list); warm page cache
//   BM_UnchangedRescan/N   an incremental scan of N files that did not change (2,000, and
//                          10,000 as five hard-linked copies of the tree)
// The summary line gives files per second for the first scan and seconds per rescan.
#include "database/manager/database.h"
#include "database/sql/local_song.h"
#include "database/sql/song_hash.h"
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
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {

QString g_base;
double g_firstRate = 0;
QMap<int, double> g_rescanSeconds;

bool ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

// 2,000 files in 20 folders: five formats, tagged with Chinese names or not.
bool makeLibrary(const QString &dir)
{
    if (QFile::exists(dir + "/.complete"))
        return true;
    QDir(dir).removeRecursively();
    const QString base = dir + "/base";
    QDir().mkpath(base);
    const QStringList tone{"-f", "lavfi", "-i", "sine=frequency=440:duration=20"};
    const QList<QPair<QString, QStringList>> kinds{
        {"a.mp3", QStringList{"-metadata", "title=晴天", "-metadata", "artist=周杰伦/费玉清", "-metadata", "album=叶惠美"}},
        {"b.mp3", QStringList{"-map_metadata", "-1"}},
        {"c.flac", QStringList{"-metadata", "title=七里香", "-metadata", "artist=周杰伦", "-metadata", "track=2"}},
        {"d.ogg", QStringList{"-c:a", "libvorbis", "-metadata", "title=Song", "-metadata", "artist=A;B"}},
        {"e.m4a", QStringList{"-c:a", "aac", "-metadata", "title=稻香"}},
    };
    for (const auto &[name, args] : kinds)
        if (!ffmpeg(tone + args + QStringList{base + "/" + name}))
            return false;
    const QString tree = dir + "/tree0";
    for (int i = 0; i < 2000; ++i) {
        const auto &kind = kinds[i % kinds.size()].first;
        const QString folder = tree + QStringLiteral("/专辑%1").arg(i % 20, 2, 10, QChar('0'));
        QDir().mkpath(folder);
        if (!QFile::copy(base + "/" + kind, folder + QStringLiteral("/%1 歌曲.%2").arg(i, 4, 10, QChar('0')).arg(kind.section('.', 1))))
            return false;
    }
    // four more trees of hard links: 10,000 paths
    for (int t = 1; t < 5; ++t) {
        QDirIterator it(tree, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = dir + QStringLiteral("/tree%1").arg(t) + from.mid(tree.size());
            QDir().mkpath(QFileInfo(to).absolutePath());
            if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
                return false;
        }
    }
    QDir(base).removeRecursively();
    QFile done(dir + "/.complete");
    return done.open(QIODevice::WriteOnly);
}

void warm(const QString &dir)
{
    QDirIterator it(dir + "/tree0", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            f.readAll();
    }
}

// Covers and digests the scan leaves behind run out before the next step.
void drain()
{
    for (int i = 0; i < 3; ++i) {
        WvnMediaProbe_c::pool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

QStringList folders(int trees)
{
    QStringList out;
    for (int t = 0; t < trees; ++t)
        out << g_base + QStringLiteral("/tree%1").arg(t);
    return out;
}

bool load(LocalLibrary &lib, bool increment)
{
    LocalLibrary::LoadOptions o;
    o.incrementScan = increment;
    return QCoro::waitFor(lib.load_localSongs(SongHashCalcType_e::None, true, false, o));
}

void BM_FirstScan(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        LocalLibrary lib;
        lib.localFileConfig.edit().paths = folders(1);
        lib.localFileConfig.edit().limitSize = -1;
        state.ResumeTiming();
        if (!load(lib, false) || lib.localSongsList.song.size() != 2000) {
            state.SkipWithError("the scan did not find 2,000 songs");
            return;
        }
        state.PauseTiming();
        drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}
BENCHMARK(BM_FirstScan)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_UnchangedRescan(benchmark::State &state)
{
    const int files = int(state.range(0));
    LocalLibrary lib;
    lib.localFileConfig.edit().paths = folders(files / 2000);
    lib.localFileConfig.edit().limitSize = -1;
    if (!load(lib, false) || lib.localSongsList.song.size() != files) {
        state.SkipWithError("the first scan failed");
        return;
    }
    drain();
    for (auto _ : state) {
        if (!load(lib, true) || lib.scanFilesToProbe() != 0) {
            state.SkipWithError("the rescan probed files");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * files);
}
BENCHMARK(BM_UnchangedRescan)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            const QString name = QString::fromStdString(r.benchmark_name());
            const auto it = r.counters.find("items_per_second");
            if (name.startsWith("BM_FirstScan") && it != r.counters.end())
                g_firstRate = it->second.value;
            if (name.startsWith("BM_UnchangedRescan/"))
                g_rescanSeconds[name.section('/', 1, 1).toInt()] = r.GetAdjustedRealTime() / 1000.0;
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
    warm(g_base);
    if (!QCoro::waitFor(WvnDataBase::initDataBase())) {
        std::fprintf(stderr, "could not open the database\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    drain();
    std::printf("\nfirst scan of 2,000 files: %.0f files/s; unchanged rescan: %.3f s (2,000 files), %.3f s (10,000 files)\n",
                g_firstRate, g_rescanSeconds.value(2000), g_rescanSeconds.value(10000));
    WvnDataBase::closeForTests();
    return 0;
}
