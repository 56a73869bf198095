// Parsing a large timed lyric, and finding the current line of a long one.
#include "cantrel/cantrel.h"
#include "cantrel/lyric_time_index.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "platform/folders.h"

namespace {

// About `lines` lines as lyric files have them: tags, CRLF line ends, lines with
// translations, lines with several stamps, a few untimed and blank lines, and a
// tenth of the stamps out of order.
QString makeLyric(int lines)
{
    static const QStringList texts {QStringLiteral("故事的小黄花 从出生那年就飘着"), QStringLiteral("童年的荡秋千 随记忆一直晃到现在"),
        QStringLiteral("Re So So Si Do Si La"), QStringLiteral("So La Si Si Si Si La Si La So"),
        QStringLiteral("吹着前奏望着天空"), QStringLiteral("我想起花瓣试着掉落")};
    QString out = QStringLiteral("[ti:晴天]\r\n[ar:周杰伦]\r\n[al:叶惠美]\r\n[by:TavrinMusic]\r\n[offset:0]\r\n\r\n");
    std::mt19937 rnd(42);
    for (int i = 0; i < lines; ++i) {
        const int cs = (i % 10 == 9 ? i - 5 : i) * 237;
        const QString stamp = QStringLiteral("[%1:%2.%3]")
                                  .arg(cs / 6000, 2, 10, QLatin1Char('0'))
                                  .arg(cs / 100 % 60, 2, 10, QLatin1Char('0'))
                                  .arg(cs % 100, 2, 10, QLatin1Char('0'));
        const QString &text = texts[rnd() % texts.size()];
        switch (i % 8) {
        case 3: // a line and its translation
            out += stamp + QStringLiteral("I guess the story of the little yellow flower\r\n") + stamp + text + QStringLiteral("\r\n");
            break;
        case 5: // a chorus at several times
            out += stamp + QStringLiteral("[%1:00.00]").arg(i / 100 + 60) + text + QStringLiteral("\r\n");
            break;
        case 7:
            out += text + QStringLiteral("\r\n\r\n");
            break;
        default:
            out += stamp + text + QStringLiteral("\r\n");
        }
    }
    return out;
}

// Positions spread over the whole lyric, a few seconds past its end included.
std::vector<double> positionsIn(const LyricSrcEntity_c &lyric)
{
    double end = 0;
    for (const auto &line : lyric.lrc)
        end = std::max(end, line.time + 5);
    std::mt19937 rnd(7);
    std::vector<double> positions(4096);
    for (auto &p : positions)
        p = std::uniform_real_distribution<double>(0, end)(rnd);
    return positions;
}

void BM_DecodeLrcString(benchmark::State &state)
{
    const QString text = makeLyric(int(state.range(0)));
    const qint64 utf8Bytes = text.toUtf8().size();
    qsizetype lines = 0;
    for (auto _ : state) {
        const LyricSrcEntity_c lyric = Cantrel_c::decodeLrcString(text);
        lines = lyric.lrc.size();
        benchmark::DoNotOptimize(lyric);
    }
    // MB/s of the lyric file (UTF-8)
    state.SetBytesProcessed(state.iterations() * utf8Bytes);
    state.counters["lines"] = double(lines);
    state.counters["fileMB"] = double(utf8Bytes) / 1e6;
}
BENCHMARK(BM_DecodeLrcString)->Arg(100)->Arg(200000)->Unit(benchmark::kMillisecond);

// The same from the file's bytes: UTF-8 decoding first.
void BM_DecodeLrcBytes(benchmark::State &state)
{
    const QByteArray bytes = makeLyric(int(state.range(0))).toUtf8();
    for (auto _ : state) {
        auto lyric = Cantrel_c::decodeLrcBytes(bytes);
        benchmark::DoNotOptimize(lyric);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeLrcBytes)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_EncodeLrcString(benchmark::State &state)
{
    const LyricSrcEntity_c lyric = Cantrel_c::decodeLrcString(makeLyric(int(state.range(0))));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString text = Cantrel_c::encodeLrcString(lyric.lrc);
        bytes = text.size() * 2;
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_EncodeLrcString)->Arg(200000)->Unit(benchmark::kMillisecond);

// One position as the tracking asks for it: the list's line, then the desktop's
// line starting where the first search ended.
void BM_FindItemByTime(benchmark::State &state)
{
    const LyricSrcEntity_c lyric = Cantrel_c::decodeLrcString(makeLyric(int(state.range(0))));
    const LyricTimeIndex times(lyric.lrc);
    const std::vector<double> positions = positionsIn(lyric);
    size_t i = 0;
    for (auto _ : state) {
        const double p = positions[i++ & 4095];
        const qsizetype list = times.findItemByTime(p, 0.5);
        benchmark::DoNotOptimize(times.findItemByTime(p, 0.8, list));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["lines"] = double(lyric.lrc.size());
}
BENCHMARK(BM_FindItemByTime)->Arg(100)->Arg(200000);

// The forward walk from the start, for comparison.
void BM_FindItemByWalk(benchmark::State &state)
{
    const LyricSrcEntity_c lyric = Cantrel_c::decodeLrcString(makeLyric(int(state.range(0))));
    const std::vector<double> positions = positionsIn(lyric);
    size_t k = 0;
    for (auto _ : state) {
        const double t = positions[k++ & 4095] + 0.5;
        qsizetype i = 0;
        while (i < lyric.lrc.size() && lyric.lrc[i].time <= t)
            ++i;
        benchmark::DoNotOptimize(i - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindItemByWalk)->Arg(100)->Arg(200000);

void BM_BuildTimeIndex(benchmark::State &state)
{
    const LyricSrcEntity_c lyric = Cantrel_c::decodeLrcString(makeLyric(int(state.range(0))));
    for (auto _ : state) {
        LyricTimeIndex times(lyric.lrc);
        benchmark::DoNotOptimize(times);
    }
    state.SetItemsProcessed(state.iterations() * lyric.lrc.size());
}
BENCHMARK(BM_BuildTimeIndex)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    Folders::redirect(home.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
