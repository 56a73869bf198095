// An import of 10,000 songs into a playlist as the songs page does it: repeats within
// the batch and songs the list holds are left out, the rest go to the top with fresh
// ids. Measured on WebDAV songs (whose locators must be read to compare) and on local
// songs, each beside a plain hash-set pass over the same songs: their source texts in
// a QSet, each new song copied into the list.
#include "entity/playlist_entity.h"
#include "entity/webdav_entity.h"

#include <QCoreApplication>
#include <QSet>

#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

namespace {

constexpr int kSongs = 10000;

// A folder's files as the WebDAV picker gives them; every 50th one a second time.
QList<SongEntity_c> webdavSongs()
{
    QList<SongEntity_c> out;
    out.reserve(kSongs);
    for (int i = 0; i < kSongs; ++i) {
        const int file = i % 50 == 49 ? i - 1 : i;
        const QString path = QStringLiteral("/音乐/专辑 %1/第 %2 首.flac").arg(file / 12).arg(file);
        const QString inner = WebdavSrc_c(QStringLiteral("12"), WebdavSrcInfo_c(MySrcType_e::MyId, path)).toString();
        SongEntity_c s(-1, QStringLiteral("第 %1 首").arg(file), QStringLiteral("北岸乐队"));
        s.audio << SongAudioSrc_c(inner, SongAudioSrcInfo_c(MySrcType_e::Webdav, 30000000 + file));
        out << s;
    }
    return out;
}

QList<SongEntity_c> localSongs()
{
    QList<SongEntity_c> out;
    out.reserve(kSongs);
    for (int i = 0; i < kSongs; ++i) {
        const int file = i % 50 == 49 ? i - 1 : i;
        SongEntity_c s(-1, QStringLiteral("第 %1 首").arg(file), QStringLiteral("北岸乐队"));
        s.audio << SongAudioSrc_c(QStringLiteral("/home/音乐/专辑 %1/第 %2 首.flac").arg(file / 12).arg(file),
                                  SongAudioSrcInfo_c(MySrcType_e::Local, 30000000 + file));
        out << s;
    }
    return out;
}

// The songs the list held before: a hundred of the batch's, and others.
QList<SongEntity_c> held(const QList<SongEntity_c> &batch)
{
    QList<SongEntity_c> out;
    for (int i = 0; i < 200; ++i) {
        SongEntity_c s = i % 2 == 0 ? batch[i * 37] : batch[i];
        s.sid = 1000 + i;
        if (i % 2)
            s.audio.first().src += QStringLiteral(".old");
        out << s;
    }
    return out;
}

void importPass(benchmark::State &state, const QList<SongEntity_c> &songs)
{
    const QList<SongEntity_c> before = held(songs);
    qsizetype added = 0;
    for (auto _ : state) {
        QList<SongEntity_c> list = before;
        added = PlaylistEntity_c::cPrevSongs(list, songs, true);
        benchmark::DoNotOptimize(list);
    }
    state.counters["added"] = double(added);
}

// The reference: the same songs through a plain QSet of their source texts.
void plainPass(benchmark::State &state, const QList<SongEntity_c> &songs)
{
    const QList<SongEntity_c> before = held(songs);
    qsizetype added = 0;
    for (auto _ : state) {
        QSet<QString> seen;
        seen.reserve(before.size() + songs.size());
        for (const SongEntity_c &s : before)
            seen.insert(s.audio.first().src);
        QList<SongEntity_c> list;
        list.reserve(before.size() + songs.size());
        qint64 sid = 0;
        for (const SongEntity_c &s : songs) {
            const qsizetype n = seen.size();
            seen.insert(s.audio.first().src);
            if (seen.size() == n)
                continue;
            SongEntity_c copy = s;
            copy.sid = ++sid;
            list.push_back(std::move(copy));
        }
        added = list.size();
        list.append(before);
        benchmark::DoNotOptimize(list);
    }
    state.counters["added"] = double(added);
}

void BM_ImportWebdav10k(benchmark::State &state)
{
    importPass(state, webdavSongs());
}
BENCHMARK(BM_ImportWebdav10k)->Unit(benchmark::kMillisecond);

void BM_ImportWebdav10kReference(benchmark::State &state)
{
    plainPass(state, webdavSongs());
}
BENCHMARK(BM_ImportWebdav10kReference)->Unit(benchmark::kMillisecond);

void BM_ImportLocal10k(benchmark::State &state)
{
    importPass(state, localSongs());
}
BENCHMARK(BM_ImportLocal10k)->Unit(benchmark::kMillisecond);

void BM_ImportLocal10kReference(benchmark::State &state)
{
    plainPass(state, localSongs());
}
BENCHMARK(BM_ImportLocal10kReference)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter ratios;
    benchmark::RunSpecifiedBenchmarks(&ratios);
    ratios.printRatios("10,000 WebDAV songs imported, against a plain hash-set pass over them (ms)",
                       "BM_ImportWebdav10kReference", {"BM_ImportWebdav10k"});
    ratios.printRatios("10,000 local songs imported, against a plain hash-set pass over them (ms)",
                       "BM_ImportLocal10kReference", {"BM_ImportLocal10k"});
    return 0;
}
