// From the play request of a local file to the first position report of playback,
// in the player and, side by side in the same run, in libmpv driven directly and warm
// (one handle, the same loadfile, playing at once): by a plain program of its own (the
// reference the ratio is taken to) and in this process; and in the mpv command-line player.
// Arg 0: the null audio output for all; arg 1: the default audio output.
#include "database/manager/database.h"
#include "manager/audio_player.h"
#include "manager/mpv_engine.h"
#include "platform/folders.h"
#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <mpv/client.h>

#include <clocale>

namespace {

QString g_song;
QString g_script;

QStringList audioOutput(bool defaultOutput)
{
    return defaultOutput ? QStringList{"--audio-fallback-to-null=yes"} : QStringList{"--ao=null"};
}

void BM_PlayerFirstPosition(benchmark::State &state)
{
    const bool defaultOutput = state.range(0) != 0;
    MpvEngine::setStartOptions(defaultOutput ? MpvEngine::Options{} : MpvEngine::Options{{"ao", "null"}});
    WvnAudioPlayer_c player;
    bool playing = false;
    QEventLoop wait;
    const auto check = [&] {
        if (player.current() > 0 && player.state() == WvnAudioState_e::Play) {
            playing = true;
            wait.quit();
        }
    };
    QObject::connect(&player, &WvnAudioPlayer_c::currentChanged, &player, check);
    QObject::connect(&player, &WvnAudioPlayer_c::stateChanged, &player, check);
    // one request from the play call to the first position; the time it took, or -1
    const auto playOnce = [&]() -> qint64 {
        playing = false;
        QElapsedTimer clock;
        clock.start();
        if (!QCoro::waitFor(player.openMedia(g_song)))
            return -1;
        player.doPlay();
        // sleeps until the report (a polling loop would take a core from the engine)
        if (!playing) {
            QTimer limit;
            limit.setSingleShot(true);
            QObject::connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
            limit.start(10000);
            wait.exec();
        }
        const qint64 ns = clock.nsecsElapsed();
        QCoro::waitFor(player.stop(false));
        return playing ? ns : -1;
    };
    // warm, as the reference is: the audio output and decoders are opened once
    if (playOnce() < 0) {
        state.SkipWithError("no position report");
        return;
    }
    for (auto _ : state) {
        const qint64 ns = playOnce();
        if (ns < 0) {
            state.SkipWithError("no position report");
            break;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
    QCoro::waitFor(player.dispose());
}
BENCHMARK(BM_PlayerFirstPosition)->ArgName("defaultAo")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The reference: one warm libmpv handle, each request a loadfile of the song that
// plays at once, timed to its first position above zero. Both start from what the
// player's stop leaves (the last song loaded and paused) after one untimed request.
void BM_LibmpvFirstPosition(benchmark::State &state)
{
    const bool defaultOutput = state.range(0) != 0;
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *mpv = mpv_create();
    mpv_set_option_string(mpv, "vid", "no");
    mpv_set_option_string(mpv, "ytdl", "no");
    mpv_set_option_string(mpv, defaultOutput ? "audio-fallback-to-null" : "ao", defaultOutput ? "yes" : "null");
    mpv_set_option_string(mpv, "idle", "yes");
    mpv_set_option_string(mpv, "keep-open", "yes");
    if (mpv_initialize(mpv) < 0) {
        state.SkipWithError("mpv_initialize failed");
        return;
    }
    mpv_observe_property(mpv, 1, "time-pos", MPV_FORMAT_DOUBLE);
    const QByteArray song = g_song.toUtf8();
    const auto waitFor = [mpv](auto done) {
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < 10000) {
            mpv_event *e = mpv_wait_event(mpv, 1);
            if (done(e))
                return true;
        }
        return false;
    };
    const auto playOnce = [&]() -> qint64 {
        // what the last request left queued is not this one's answer
        while (mpv_wait_event(mpv, 0)->event_id != MPV_EVENT_NONE) { }
        QElapsedTimer clock;
        clock.start();
        mpv_set_property_string(mpv, "pause", "no");
        const char *load[] = {"loadfile", song.constData(), "replace", nullptr};
        mpv_command_async(mpv, 0, load);
        bool started = false; // positions before the new file starts are the old file's
        const bool played = waitFor([&started](mpv_event *e) {
            started = started || e->event_id == MPV_EVENT_START_FILE;
            if (!started || e->event_id != MPV_EVENT_PROPERTY_CHANGE)
                return false;
            const auto *p = static_cast<mpv_event_property *>(e->data);
            return p->format == MPV_FORMAT_DOUBLE && *static_cast<double *>(p->data) > 0;
        });
        const qint64 ns = clock.nsecsElapsed();
        // left as the player's stop leaves its engine: the song loaded and paused
        mpv_set_property_string(mpv, "pause", "yes");
        return played ? ns : -1;
    };
    if (playOnce() < 0)
        state.SkipWithError("no position");
    for (auto _ : state) {
        const qint64 ns = playOnce();
        if (ns < 0) {
            state.SkipWithError("no position");
            break;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
    mpv_terminate_destroy(mpv);
}
BENCHMARK(BM_LibmpvFirstPosition)->ArgName("defaultAo")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same requests made by a plain program (libmpv_first_position, next to this
// one): no Qt and no event loop of ours in the process that plays.
void BM_LibmpvPlainFirstPosition(benchmark::State &state)
{
    QProcess plain;
    plain.start(QCoreApplication::applicationDirPath() + QStringLiteral("/libmpv_first_position"),
                {g_song, state.range(0) ? QStringLiteral("default") : QStringLiteral("null")});
    const auto answer = [&plain]() -> qint64 {
        while (!plain.canReadLine())
            if (!plain.waitForReadyRead(10000))
                return -1;
        const QByteArray line = plain.readLine().trimmed();
        return line.mid(line.lastIndexOf(' ') + 1).toLongLong();
    };
    if (!plain.waitForStarted(10000) || answer() < 0) {
        state.SkipWithError("the plain program gave no position");
        return;
    }
    for (auto _ : state) {
        plain.write("go\n");
        const qint64 ns = answer();
        if (ns < 0) {
            state.SkipWithError("the plain program gave no position");
            break;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
    plain.closeWriteChannel();
    plain.waitForFinished(10000);
}
BENCHMARK(BM_LibmpvPlainFirstPosition)->ArgName("defaultAo")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MpvCliFirstPosition(benchmark::State &state)
{
    const bool defaultOutput = state.range(0) != 0;
    for (auto _ : state) {
        QProcess mpv;
        QElapsedTimer clock;
        clock.start();
        mpv.start(QStringLiteral("mpv"), QStringList{"--no-config", "--really-quiet", "--vo=null", "--no-video",
                                                     "--script=" + g_script}
                      + audioOutput(defaultOutput) + QStringList{g_song});
        QByteArray out;
        while (!out.contains("first") && clock.elapsed() < 10000 && mpv.state() != QProcess::NotRunning) {
            mpv.waitForReadyRead(100);
            out += mpv.readAllStandardOutput();
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        mpv.waitForFinished(5000);
        if (!out.contains("first")) {
            state.SkipWithError("mpv gave no position");
            break;
        }
    }
}
BENCHMARK(BM_MpvCliFirstPosition)->ArgName("defaultAo")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    Folders::redirect(home.path());
    if (!QCoro::waitFor(WvnDataBase::initDataBase()))
        return 1;
    g_song = home.filePath("song.wav");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=10", "-ac",
                            "2", "-ar", "44100", g_song});
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0)
        return 1;
    // the command-line player's first position of playback, then it quits
    g_script = home.filePath("first.lua");
    QFile script(g_script);
    if (!script.open(QIODevice::WriteOnly))
        return 1;
    script.write("mp.observe_property('time-pos', 'number', function(_, v)\n"
                 "  if v ~= nil and v > 0 then io.stdout:write('first\\n'); io.stdout:flush(); mp.commandv('quit') end\n"
                 "end)\n");
    script.close();

    benchmark::Initialize(&argc, argv);
    RatioReporter ratios;
    benchmark::RunSpecifiedBenchmarks(&ratios);
    for (const char *ao : {"defaultAo:0", "defaultAo:1"})
        ratios.printRatios("first position, against the same libmpv calls in a plain program (ms)",
                           std::string("BM_LibmpvPlainFirstPosition/") + ao + "/manual_time",
                           {std::string("BM_PlayerFirstPosition/") + ao + "/manual_time",
                            std::string("BM_LibmpvFirstPosition/") + ao + "/manual_time",
                            std::string("BM_MpvCliFirstPosition/") + ao + "/manual_time"});
    WvnDataBase::closeForTests();
    return 0;
}
