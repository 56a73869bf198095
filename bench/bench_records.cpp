// Writing and reading a playlist of 10,000 songs in the forms the database keeps:
// the list without songs, and the JSON array of its songs.
#include "entity/playlist_entity.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "plain_songs.h"
#include "platform/folders.h"
#include "ratio_reporter.h"

namespace {

using namespace PlainSongs;
constexpr int kSongs = 10000;

PlaylistEntity_c makePlaylist()
{
    PlaylistEntity_c p;
    p.pid = 200;
    p.uid = 0;
    p.name = QStringLiteral("我的歌单");
    p.state = p.access = 200;
    p.type = 101;
    p.passwd = QStringLiteral("k3y9");
    QList<SongEntity_c> songs;
    songs.reserve(kSongs);
    for (int i = 0; i < kSongs; ++i)
        songs << makeSong(i);
    p.setSongs(songs);
    return p;
}

void BM_PlaylistWrite10k(benchmark::State &state)
{
    // the texts the database is handed: the list without songs, and the songs in UTF-8
    const PlaylistEntity_c p = makePlaylist();
    for (auto _ : state) {
        const QString list = p.toJsonStr_noSong();
        const QByteArray songs = SongEntity_c::listToJsonUtf8(p.song);
        benchmark::DoNotOptimize(list);
        benchmark::DoNotOptimize(songs);
    }
    state.counters["bytes"] = double(p.toJsonStr_noSong().toUtf8().size() + SongEntity_c::listToJsonUtf8(p.song).size());
}
BENCHMARK(BM_PlaylistWrite10k)->Unit(benchmark::kMillisecond);

void BM_SongsWrite10kReference(benchmark::State &state)
{
    const auto songs = plainSongs(kSongs);
    const std::string same = plainWrite(songs);
    const QByteArray records = SongEntity_c::listToJsonUtf8(makePlaylist().song);
    if (QByteArray::fromStdString(same) != records)
        state.SkipWithError("the reference writes other bytes than the records");
    for (auto _ : state)
        benchmark::DoNotOptimize(plainWrite(songs));
    state.counters["bytes"] = double(same.size());
}
BENCHMARK(BM_SongsWrite10kReference)->Unit(benchmark::kMillisecond);

// The songs as the database stores them, saved again: the sources' text forms are cached.
void BM_SongsWrite10k(benchmark::State &state)
{
    const PlaylistEntity_c p = makePlaylist();
    for (auto _ : state)
        benchmark::DoNotOptimize(SongEntity_c::listToJsonUtf8(p.song));
}
BENCHMARK(BM_SongsWrite10k)->Unit(benchmark::kMillisecond);

// Saved for the first time: every text form is built.
void BM_SongsWrite10kFirst(benchmark::State &state)
{
    std::optional<PlaylistEntity_c> p;
    for (auto _ : state) {
        state.PauseTiming();
        p.reset();
        p.emplace(makePlaylist());
        state.ResumeTiming();
        benchmark::DoNotOptimize(SongEntity_c::listToJsonUtf8(p->song));
    }
}
BENCHMARK(BM_SongsWrite10kFirst)->Unit(benchmark::kMillisecond);

void BM_PlaylistRead10k(benchmark::State &state)
{
    const PlaylistEntity_c p = makePlaylist();
    const QString list = p.toJsonStr_noSong();
    const QString songs = SongEntity_c::listToJsonStr(p.song);
    for (auto _ : state) {
        PlaylistEntity_c read = PlaylistEntity_c::fromJsonStr(list);
        read.setSongs(SongEntity_c::listFromJsonStr(songs));
        if (read.song.size() != kSongs)
            state.SkipWithError("songs lost");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_PlaylistRead10k)->Unit(benchmark::kMillisecond);

// The service's form: one object with the songs under "song".
void BM_PlaylistReadWithSongs10k(benchmark::State &state)
{
    const PlaylistEntity_c p = makePlaylist();
    Json j = JsonHelper::parse(p.toJsonStr_noSong());
    j["song"] = SongEntity_c::listToJson(p.song);
    const QString text = JsonHelper::dump(j);
    for (auto _ : state) {
        const PlaylistEntity_c read = PlaylistEntity_c::fromJsonStr(text);
        if (read.song.size() != kSongs)
            state.SkipWithError("songs lost");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_PlaylistReadWithSongs10k)->Unit(benchmark::kMillisecond);

// Adding 10,000 songs to a list of 10,000, half of them already in it.
void BM_PlaylistAddSongs10k(benchmark::State &state)
{
    const PlaylistEntity_c p = makePlaylist();
    QList<SongEntity_c> more;
    for (int i = kSongs / 2; i < kSongs + kSongs / 2; ++i)
        more << makeSong(i);
    for (auto _ : state) {
        PlaylistEntity_c target = p;
        const auto added = target.addSongs(more);
        if (added != kSongs / 2)
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_PlaylistAddSongs10k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home; // the data-protection key lives under the config folder
    Folders::redirect(home.path());
    benchmark::Initialize(&argc, argv);
    RatioReporter ratios;
    benchmark::RunSpecifiedBenchmarks(&ratios);
    // the first write is the one that counts: a playlist is saved when it changed
    ratios.printRatios("10,000 songs written as records, against the same JSON by plain nlohmann (ms)",
                       "BM_SongsWrite10kReference", {"BM_SongsWrite10kFirst", "BM_SongsWrite10k", "BM_PlaylistWrite10k"});
    return 0;
}
