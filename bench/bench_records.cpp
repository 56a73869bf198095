// Writing and reading a playlist of 10,000 songs in the forms the database keeps:
// the list without songs, and the JSON array of its songs.
#include "entity/playlist_entity.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "platform/folders.h"

namespace {

constexpr int kSongs = 10000;

SongEntity_c makeSong(int i)
{
    SongInfoEntity_c info;
    info.name = QStringLiteral("晴天 %1").arg(i);
    info.artist = QStringLiteral("周杰伦");
    info.album = QStringLiteral("叶惠美");
    info.duration = 200000 + i;
    info.lasted_time = 1700000000000 + i;
    info.append_time = 1700000000000 + i;
    QList<SongAudioSrc_c> audio;
    audio << SongAudioSrc_c(QStringLiteral("D:/音乐/周杰伦/晴天 %1.flac").arg(i),
                            SongAudioSrcInfo_c(MySrcType_e::Local, 30000000 + i, 200000 + i, MyAudioQuality_e::Hifi,
                                               QStringLiteral("晴天 %1.flac").arg(i), std::nullopt,
                                               QStringLiteral("9e107d9d372bb6826bd81d3542a419d6"),
                                               QStringLiteral("2fd4e1c67a2d28fced849ee1bb76e7391b93eb12")));
    if (i % 4 == 0) {
        SongAudioSrcInfo_c bili(MySrcType_e::Bili);
        bili.quality = MyAudioQuality_e::HQ;
        bili.setAddInfoItem(QString::number(i % 7 + 1));
        audio << SongAudioSrc_c(QStringLiteral("BV1xx411c%1").arg(i), bili);
    }
    return SongEntity_c(i, info.name, info.artist, info,
                        MySrcPlain_c(QStringLiteral("D:/covers/%1.jpg").arg(i), MySrcInfo_c(MySrcType_e::Local)),
                        audio, {}, SongLyricSrc_c(QString::number(i), SongAppendLyricInfo_c(MySrcType_e::MyId, 0.5)));
}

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
    const PlaylistEntity_c p = makePlaylist();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString list = p.toJsonStr_noSong();
        const QString songs = SongEntity_c::listToJsonStr(p.song);
        bytes = list.toUtf8().size() + songs.toUtf8().size();
        benchmark::DoNotOptimize(songs);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PlaylistWrite10k)->Unit(benchmark::kMillisecond);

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
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
