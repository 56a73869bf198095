// The local-songs list written and read whole, and settings writes started without waiting.
#include "database/manager/database.h"
#include "database/sql/local_song.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A song-sized payload: the rows carry their JSON text as the real list does.
struct SongText {
    QString json;
};
struct SongTextCodec {
    using Record = SongText;
    static QString toText(const SongText &s) { return s.json; }
    static std::optional<SongText> fromText(const QString &t) { return SongText {t}; }
};
using LocalRow = LocalSongEntityDBT<SongTextCodec>;

QList<LocalRow> localList(int n)
{
    QList<LocalRow> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString file = QStringLiteral("歌手 %1 - 晴天 %1.mp3").arg(i);
        Json info = Json::object({{"name", "晴天"}, {"artist", "歌手"}, {"album", "专辑"}, {"duration", 269000}});
        Json song = Json::object({{"sid", i}, {"name", QStringLiteral("晴天 %1").arg(i)}, {"artist", "歌手"},
            {"info", JsonHelper::dump(info)}, {"icon", ""},
            {"audio",
                JsonHelper::dump(
                    Json::array({QStringLiteral("{\"type\":\"local\",\"size\":8421376,\"duration\":269000}D:/音乐/%1")
                                     .arg(file)}))},
            {"video", "[]"}, {"lyric", "{}"}, {"script", nullptr}});
        LocalRow r;
        r.id = i;
        r.updateData(SongText {JsonHelper::dump(song)}, 269000, file, 8421376);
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
        benchmark::DoNotOptimize(rows->last().data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LocalListRead10k)->Unit(benchmark::kMillisecond)->UseRealTime();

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
