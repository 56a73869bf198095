// The local-songs list written and read whole (songs decoded), and settings writes started without waiting.
#include "database/manager/database.h"
#include "database/sql/local_song.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using LocalRow = LocalSongEntityDB;

// The local-songs list as the playlist store writes it: each song with one local
// source, the row carrying that source's duration, file name and size.
QList<LocalRow> localList(int n)
{
    QList<LocalRow> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString file = QStringLiteral("歌手 %1 - 晴天 %1.mp3").arg(i);
        SongEntity_c song(i, QStringLiteral("晴天 %1").arg(i), QStringLiteral("歌手 %1").arg(i % 300));
        song.info.album = QStringLiteral("专辑 %1").arg(i % 800);
        song.info.duration = 269000;
        song.audio << SongAudioSrc_c(QStringLiteral("/home/user/音乐/") + file,
                                     SongAudioSrcInfo_c(MySrcType_e::Local, 8421376, 269000, MyAudioQuality_e::SQ,
                                                        file, {}, QString(32, u'a'), QString(40, u'b')));
        LocalRow r;
        r.id = i;
        r.updateData(song, 269000, file, 8421376);
        rows << r;
    }
    return rows;
}

void BM_LocalListWrite10k(benchmark::State &state)
{
    const auto rows = localList(10000);
    MyCollectionManager<LocalRow> local;
    for (auto _ : state) {
        const auto ids = QCoro::waitFor(local.replaceAll(rows));
        if (!ids || ids->size() != rows.size())
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * rows.size());
}
BENCHMARK(BM_LocalListWrite10k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LocalListRead10k(benchmark::State &state)
{
    MyCollectionManager<LocalRow> local;
    QCoro::waitFor(local.replaceAll(localList(10000)));
    for (auto _ : state) {
        const auto rows = QCoro::waitFor(local.findAll());
        if (!rows || rows->size() != 10000)
            state.SkipWithError("read failed");
        if (state.range(0)) // every song decoded, as the start-up load does
            for (const auto &r : *rows)
                benchmark::DoNotOptimize(r.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LocalListRead10k)->ArgName("decode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    Folders::redirect(home.path());
    if (!QCoro::waitFor(WvnDataBase::initDataBase()))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    WvnDataBase::closeForTests();
    return 0;
}
