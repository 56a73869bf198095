// The list framework's model on 10,000 rows: building a controller, replacing its
// items, inserting, moving an item end to end (with checks following), checking
// all, removing scattered rows, and reading every row's roles as a view would.
#include "quillon/componets/global/list_store.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

struct Song {
    int id = 0;
    QString name;
    QString artist;
};

QList<MyListRole_c<Song>> roles()
{
    return {{"songId", [](const Song &s) { return QVariant(s.id); }},
        {"name", [](const Song &s) { return QVariant(s.name); }},
        {"artist", [](const Song &s) { return QVariant(s.artist); }}};
}

QList<Song> songs(int n)
{
    QList<Song> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << Song{i, QStringLiteral("第 %1 首歌").arg(i), QStringLiteral("歌手 %1").arg(i % 97)};
    return out;
}

constexpr int kRows = 10000;

void BM_Build(benchmark::State &state)
{
    const QList<Song> items = songs(kRows);
    for (auto _ : state) {
        MyListStore<Song> s(roles(), items);
        benchmark::DoNotOptimize(s.count());
    }
}
BENCHMARK(BM_Build)->Unit(benchmark::kMicrosecond);

void BM_UpdateList(benchmark::State &state)
{
    MyListStore<Song> s(roles(), songs(kRows));
    const QList<Song> a = songs(kRows), b = songs(kRows - 1);
    bool flip = false;
    for (auto _ : state) {
        s.update_list((flip = !flip) ? a : b);
    }
}
BENCHMARK(BM_UpdateList)->Unit(benchmark::kMicrosecond);

void BM_InsertAtTop(benchmark::State &state)
{
    MyListStore<Song> s(roles(), songs(kRows));
    const Song one{-1, QStringLiteral("新歌"), QStringLiteral("歌手")};
    for (auto _ : state) {
        s.records().insertItem(0, one);
        state.PauseTiming();
        s.removeAt({0});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertAtTop)->Unit(benchmark::kMicrosecond);

void BM_DragEndToEnd(benchmark::State &state)
{
    MyListStore<Song> s(roles(), songs(kRows));
    s.editOpen();
    s.setChecks({0, 10, 5000, 9999});
    bool down = true;
    for (auto _ : state) {
        if (down)
            s.dragItem(0, kRows);
        else
            s.dragItem(kRows - 1, 0);
        down = !down;
    }
}
BENCHMARK(BM_DragEndToEnd)->Unit(benchmark::kMicrosecond);

void BM_CheckAll(benchmark::State &state)
{
    MyListStore<Song> s(roles(), songs(kRows));
    s.editOpen();
    for (auto _ : state) {
        s.checkAll();
        s.setChecks({});
    }
}
BENCHMARK(BM_CheckAll)->Unit(benchmark::kMicrosecond);

void BM_RemoveScattered(benchmark::State &state)
{
    QList<int> every100;
    for (int i = 0; i < kRows; i += 100)
        every100 << i;
    const QList<Song> items = songs(kRows);
    for (auto _ : state) {
        state.PauseTiming();
        MyListStore<Song> s(roles(), items);
        state.ResumeTiming();
        s.removeAt(every100);
    }
}
BENCHMARK(BM_RemoveScattered)->Unit(benchmark::kMicrosecond);

void BM_ReadEveryRow(benchmark::State &state)
{
    MyListStore<Song> s(roles(), songs(kRows));
    MyListModel *m = s.model();
    const int nameRole = MyListModel::FirstItemRole + 1;
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            const QModelIndex idx = m->index(i);
            benchmark::DoNotOptimize(m->data(idx, nameRole));
            benchmark::DoNotOptimize(m->data(idx, MyListModel::CheckedRole));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadEveryRow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
