// The song list on 10,000 songs: the search filter (a hit on a few rows and on
// every row), sorting by name and by artist, and reading every row's roles
// (name, artist, kind tag, cover locator) as the view does.
#include "store/playlists/song_list.h"
#include "store/playlists/song_list_rules.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSongs = 10000;

QList<SongEntity_c> songs()
{
    static const QStringList artists = {QStringLiteral("林间"), QStringLiteral("夜航"), QStringLiteral("Aurora"),
        QStringLiteral("北岸乐队"), QStringLiteral("Sol")};
    QList<SongEntity_c> out;
    out.reserve(kSongs);
    for (int i = 0; i < kSongs; ++i) {
        SongEntity_c s(i, QStringLiteral("第 %1 首歌 Night Drive").arg((i * 7919) % kSongs), artists[i % artists.size()]);
        s.audio << SongAudioSrc_c(QStringLiteral("/music/%1.flac").arg(i), std::make_shared<SongAudioSrcInfo_c>(MySrcType_e::Local));
        out << s;
    }
    return out;
}

void BM_SearchFew(benchmark::State &state)
{
    const QList<SongEntity_c> all = songs();
    for (auto _ : state)
        benchmark::DoNotOptimize(WvnSongListRules::searchSongs(all, QStringLiteral("第 123 首")));
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_SearchFew)->Unit(benchmark::kMicrosecond);

void BM_SearchAll(benchmark::State &state)
{
    const QList<SongEntity_c> all = songs();
    for (auto _ : state)
        benchmark::DoNotOptimize(WvnSongListRules::searchSongs(all, QStringLiteral("night")));
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_SearchAll)->Unit(benchmark::kMicrosecond);

void BM_Sort(benchmark::State &state)
{
    const QList<SongEntity_c> all = songs();
    const auto key = WvnLocalFileSortType_e(state.range(0));
    for (auto _ : state) {
        QList<SongEntity_c> list = all;
        WvnSongSort::sortSongs(list, key, MySortOrder_e::Asc);
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_Sort)->Arg(int(WvnLocalFileSortType_e::Name))->Arg(int(WvnLocalFileSortType_e::Artist))->Unit(benchmark::kMillisecond);

void BM_ReadEveryRow(benchmark::State &state)
{
    auto ctl = WvnPlaylistSongs::makeController(songs());
    MyListModel *m = ctl->model();
    const QHash<int, QByteArray> names = m->roleNames();
    QList<int> roles;
    for (auto it = names.begin(); it != names.end(); ++it)
        if (it.value() == "name" || it.value() == "artist" || it.value() == "tag" || it.value() == "cover")
            roles << it.key();
    for (auto _ : state)
        for (int i = 0; i < kSongs; ++i)
            for (int r : roles)
                benchmark::DoNotOptimize(m->data(m->index(i), r));
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_ReadEveryRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
