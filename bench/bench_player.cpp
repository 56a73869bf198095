// From the play request of a local file to the first position report of playback,
// in the player and, side by side, in the mpv command-line player on the same file.
// Arg 0: the null audio output for both; arg 1: the default audio output.
#include "database/manager/database.h"
#include "manager/audio_player.h"
#include "manager/mpv_engine.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
    QObject::connect(&player, &WvnAudioPlayer_c::currentChanged, &player, [&] {
        if (player.current() > 0 && player.state() == WvnAudioState_e::Play)
            playing = true;
    });
    for (auto _ : state) {
        playing = false;
        QElapsedTimer clock;
        clock.start();
        if (!QCoro::waitFor(player.openMedia(g_song))) {
            state.SkipWithError("open failed");
            break;
        }
        player.doPlay();
        while (!playing && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!playing) {
            state.SkipWithError("no position report");
            break;
        }
        QCoro::waitFor(player.stop(false));
    }
    QCoro::waitFor(player.dispose());
}
BENCHMARK(BM_PlayerFirstPosition)->ArgName("defaultAo")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    benchmark::RunSpecifiedBenchmarks();
    WvnDataBase::closeForTests();
    return 0;
}
