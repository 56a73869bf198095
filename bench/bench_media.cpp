// Probing local audio files: in this process (libavformat, ffprobe's steps and JSON)
// beside one ffprobe process per file, in one run, on 1,000 generated files of five
// formats (warm page cache: every file is read once before timing).
//   BM_ProbeInProcess        one thread, file after file (probeForSong, the scan's probe)
//   BM_ProbeInProcessPool    the same probe on the probe workers, as a scan runs them
//   BM_LoadLocalSongInfos    the scan's call: probe, song records and covers (tags)
//   BM_Ffprobe               one ffprobe process per file, one at a time
//   BM_FfprobeParallel       ffprobe processes, as many at once as there are workers
// The summary line at the end gives the files per second and their ratios.
#include "manager/ffmpeg_helper.h"
#include "manager/media_coder.h"
#include "manager/media_probe.h"
#include "platform/folders.h"
#include "quillon/util/json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Full paths in sorted order, filled by makeFiles before the benchmarks run and only read by them.
QStringList g_files;      // all 1,000
QStringList g_toolSample; // every tenth, for the slow ffprobe runs
// Files per second by the benchmark's full reported name, suffixes included; Reporter writes it
// and rate() looks it up.
QMap<QString, double> g_rates;

// Runs ffmpeg to its end and blocks for up to two minutes. A program that can't be started, a
// timeout and a non-zero exit code all give false. -nostdin keeps ffmpeg off the terminal's input,
// and -y overwrites without asking.
bool ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

// Ten kinds of file (five formats, with and without tags or a cover), a hundred of each.
bool makeFiles(const QString &dir)
{
    const QString cover = dir + "/cover.png";
    // The colour source has no end of its own, so -frames:v 1 is what stops it; -update 1 lets the
    // image writer take a plain file name in place of a numbered pattern.
    if (!ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=300x300", "-frames:v", "1", "-update", "1", cover}))
        return false;
    const QStringList tone{"-f", "lavfi", "-i", "sine=frequency=440:duration=30"};
    const QStringList tags{"-metadata", "title=晴天", "-metadata", "artist=周杰伦", "-metadata", "album=叶惠美",
                           "-metadata", "track=3"};
    // ffmpeg applies options to the next file named, so the order matters: inputs first (tone, and
    // for b.mp3 the cover as a second -i), then the output's options, with the output path
    // appended last by the loop below.
    const QList<QPair<QString, QStringList>> kinds{
        {"a.mp3", tone + tags + QStringList{"-id3v2_version", "3"}},
        {"b.mp3", tone + QStringList{"-i", cover, "-map", "0", "-map", "1", "-c:v", "copy"} + tags},
        {"c.flac", tone + tags},
        {"d.flac", tone + QStringList{"-map_metadata", "-1"}},
        {"e.ogg", tone + tags + QStringList{"-c:a", "libvorbis"}},
        {"f.ogg", tone + QStringList{"-c:a", "libvorbis", "-b:a", "64k"}},
        {"g.opus", tone + tags + QStringList{"-c:a", "libopus"}},
        {"h.opus", tone + QStringList{"-c:a", "libopus", "-b:a", "32k"}},
        {"i.m4a", tone + tags + QStringList{"-c:a", "aac"}},
        {"j.m4a", tone + QStringList{"-c:a", "aac", "-b:a", "96k"}},
    };
    // Each kind is encoded once and then copied, so a thousand files cost ten encodes. The base
    // files stay in the same folder but are not put in g_files.
    for (const auto &[name, args] : kinds) {
        const QString base = dir + "/base-" + name;
        if (!ffmpeg(args + QStringList{base}))
            return false;
        for (int i = 0; i < 100; ++i) {
            // Number first, then the kind: i = 7 with a.mp3 gives 007-a.mp3. QFile::copy does not
            // overwrite, so the folder must not already hold these names.
            const QString copy = dir + QStringLiteral("/%1-%2").arg(i, 3, 10, QChar('0')).arg(name);
            if (!QFile::copy(base, copy))
                return false;
            g_files << copy;
        }
    }
    g_files.sort();
    for (qsizetype i = 0; i < g_files.size(); i += 10)
        g_toolSample << g_files[i];
    // warm cache: every file read once
    for (const QString &f : g_files) {
        QFile in(f);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        in.readAll();
    }
    return true;
}

// Items are files: 3 iterations over 1,000 files count as 3,000. The library turns this into the
// items_per_second counter that Reporter collects.
void count(benchmark::State &state, qsizetype files)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * files);
}

void BM_ProbeInProcess(benchmark::State &state)
{
    for (auto _ : state)
        for (const QString &f : g_files)
            benchmark::DoNotOptimize(WvnMediaProbe_c::probeForSong(f));
    count(state, g_files.size());
}
BENCHMARK(BM_ProbeInProcess)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_ProbeInProcessPool(benchmark::State &state)
{
    for (auto _ : state) {
        QFuture<std::optional<Json>> work = QtConcurrent::mapped(
            &WvnMediaProbe_c::pool(), g_files, [](const QString &f) { return WvnMediaProbe_c::probeForSong(f); });
        // results() blocks until the whole list is probed, so an iteration's time covers all the
        // work and not just its queuing.
        const auto results = work.results();
        if (results.size() != g_files.size() || !results.first()) {
            state.SkipWithError("a probe failed");
            break;
        }
    }
    count(state, g_files.size());
}
// Real time, because the work is done on the pool's threads while this one mostly waits; its own
// CPU time would say little.
BENCHMARK(BM_ProbeInProcessPool)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

void BM_LoadLocalSongInfos(benchmark::State &state)
{
    for (auto _ : state) {
        // waitFor runs an event loop until the coroutine is done, which needs the application
        // object made in main.
        const auto songs = QCoro::waitFor(WvnMediaCoder_c::to().loadLocalSongInfos(g_files, true));
        if (songs.size() != g_files.size() || !songs.first()) {
            state.SkipWithError("a song failed");
            break;
        }
    }
    count(state, g_files.size());
}
BENCHMARK(BM_LoadLocalSongInfos)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// Returns without waiting for the process to end. The caller owns the pointer and hands it to
// finishFfprobe, which deletes it.
QProcess *startFfprobe(const QString &file)
{
    auto *p = new QProcess;
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start(FFMpegHelper::to().ffprobePath(), FFMpegHelper::probeArguments(FFMpegHelper::toolInput(file), std::nullopt));
    return p;
}

// Waits first, since the exit code and the full output are there only after the end. Empty output
// counts as a failure. The process object is deleted either way, so the pointer is dead after the
// call.
bool finishFfprobe(QProcess *p)
{
    const bool ok = p->waitForFinished(60000) && p->exitCode() == 0 && !p->readAllStandardOutput().isEmpty();
    delete p;
    return ok;
}

void BM_Ffprobe(benchmark::State &state)
{
    for (auto _ : state)
        for (const QString &f : g_toolSample)
            if (!finishFfprobe(startFfprobe(f))) {
                state.SkipWithError("ffprobe failed");
                return;
            }
    count(state, g_toolSample.size());
}
// One pass only: it already starts a process for each file of the sample, and the library would
// otherwise repeat it to fill its minimum time.
BENCHMARK(BM_Ffprobe)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_FfprobeParallel(benchmark::State &state)
{
    const int width = WvnMediaProbe_c::pool().maxThreadCount();
    for (auto _ : state) {
        QList<QProcess *> running;
        for (const QString &f : g_toolSample) {
            // A sliding window: once width processes are running, the oldest must end before the
            // next starts. With a width of 8, the ninth file waits for the first, even if the
            // second is done sooner.
            if (running.size() == width && !finishFfprobe(running.takeFirst())) {
                state.SkipWithError("ffprobe failed");
                return;
            }
            running << startFfprobe(f);
        }
        // Up to width processes are still running here; waiting for them inside the iteration puts
        // their time into the measurement.
        for (QProcess *p : running)
            finishFfprobe(p);
    }
    count(state, g_toolSample.size());
}
BENCHMARK(BM_FfprobeParallel)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Keeps each benchmark's files per second for the summary.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const auto it = r.counters.find("items_per_second");
            // Aggregates such as mean and deviation are left out. Repetitions share a name, so the
            // last one's rate stays.
            if (it != r.counters.end() && r.run_type == Run::RT_Iteration)
                g_rates[QString::fromStdString(r.benchmark_name())] = it->second.value;
        }
    }
};

// The library appends settings to the name, as in BM_Ffprobe/iterations:1/real_time, so a prefix
// is matched up to a slash. Without the slash, BM_Ffprobe would also match BM_FfprobeParallel. A
// benchmark that was filtered out or has no rate gives 0.
double rate(const char *prefix)
{
    for (auto it = g_rates.cbegin(); it != g_rates.cend(); ++it)
        if (it.key() == QLatin1String(prefix) || it.key().startsWith(QLatin1String(prefix) + u'/'))
            return it.value();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Removed with all the generated files when main returns.
    QTemporaryDir home;
    Folders::redirect(home.path());
    FFMpegHelper::to().initialize();
    const QString dir = home.filePath("songs");
    QDir().mkpath(dir);
    if (!makeFiles(dir)) {
        std::fprintf(stderr, "could not make the files\n");
        return 1;
    }

    // Takes the library's own flags, such as --benchmark_filter, out of argv.
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double one = rate("BM_ProbeInProcess"), pool = rate("BM_ProbeInProcessPool");
    const double tool = rate("BM_Ffprobe"), toolPool = rate("BM_FfprobeParallel");
    // A ratio is printed as 0 when its ffprobe benchmark has no rate, which avoids dividing by
    // zero. With 5,000 files/s in process and 20 by ffprobe it would read 250x.
    std::printf("\n%lld files; in process %.0f files/s (one thread), %.0f files/s (%d workers); "
                "ffprobe %.1f files/s (one at a time), %.1f files/s (%d at once); "
                "ratio %.0fx (one against one), %.0fx (workers against parallel processes)\n",
                static_cast<long long>(g_files.size()), one, pool, WvnMediaProbe_c::pool().maxThreadCount(), tool,
                toolPool, WvnMediaProbe_c::pool().maxThreadCount(), tool > 0 ? one / tool : 0.0,
                toolPool > 0 ? pool / toolPool : 0.0);
    return 0;
}
