// Writing and reading a playlist of 10,000 songs in the forms the database keeps:
// the list without songs, and the JSON array of its songs.
#include "entity/playlist_entity.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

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
    // the texts the database is handed: the list without songs and the songs
    const PlaylistEntity_c p = makePlaylist();
    for (auto _ : state) {
        const QString list = p.toJsonStr_noSong();
        const QString songs = SongEntity_c::listToJsonStr(p.song);
        benchmark::DoNotOptimize(list);
        benchmark::DoNotOptimize(songs);
    }
    state.counters["bytes"] = double(p.toJsonStr_noSong().toUtf8().size() + SongEntity_c::listToJsonUtf8(p.song).size());
}
BENCHMARK(BM_PlaylistWrite10k)->Unit(benchmark::kMillisecond);

// The same songs held as UTF-8, written by plain nlohmann into the same three levels
// (song list, then each song's info and source lists, then each source's info): the
// reference the records' writer is measured against.
struct PlainSong {
    qint64 sid;
    std::string name, artist, album, path, fileName, md5, sha1, cover, lyric, bv, part;
    qint64 duration, lasted, size;
    bool bili;
};

std::vector<PlainSong> plainSongs()
{
    std::vector<PlainSong> out;
    out.reserve(kSongs);
    for (int i = 0; i < kSongs; ++i) {
        const SongEntity_c s = makeSong(i);
        const auto &a = *s.audio[0].info;
        out.push_back({s.sid, s.name.toStdString(), s.artist.toStdString(), s.info.album->toStdString(),
                       s.audio[0].src.toStdString(), a.fileName->toStdString(), a.hash_md5->toStdString(),
                       a.hash_sha1->toStdString(), s.icon.src.toStdString(), s.lyric.src.toStdString(),
                       s.audio.size() > 1 ? s.audio[1].src.toStdString() : std::string(),
                       s.audio.size() > 1 ? s.audio[1].info->addInfos[0].toStdString() : std::string(),
                       *s.info.duration, *s.info.lasted_time, a.size, s.audio.size() > 1});
    }
    return out;
}

std::string plainWrite(const std::vector<PlainSong> &songs)
{
    Json list = Json::array();
    for (const auto &s : songs) {
        Json info = Json::object();
        info["name"] = s.name;
        info["artist"] = s.artist;
        info["album"] = s.album;
        info["listen_num"] = 0;
        info["duration"] = s.duration;
        info["lasted_time"] = s.lasted;
        info["append_time"] = s.lasted;
        Json local = Json::object();
        local["type"] = "local";
        local["size"] = s.size;
        local["duration"] = s.duration;
        local["quality"] = 40;
        local["addInfos"] = "[]";
        local["fileName"] = s.fileName;
        local["hash_md5"] = s.md5;
        local["hash_sha1"] = s.sha1;
        Json audio = Json::array();
        audio.push_back(local.dump() + s.path);
        if (s.bili) {
            Json bili = Json::object();
            bili["type"] = "bili";
            bili["size"] = -1;
            bili["duration"] = -1;
            bili["quality"] = 20;
            bili["addInfos"] = Json::array({s.part}).dump();
            audio.push_back(bili.dump() + s.bv);
        }
        Json icon = Json::object();
        icon["type"] = "local";
        Json lyric = Json::object();
        lyric["type"] = "myid";
        lyric["offset"] = 0.5;
        Json song = Json::object();
        song["sid"] = s.sid;
        song["name"] = s.name;
        song["artist"] = s.artist;
        song["info"] = info.dump();
        song["icon"] = icon.dump() + s.cover;
        song["audio"] = audio.dump();
        song["video"] = "[]";
        song["lyric"] = lyric.dump() + s.lyric;
        song["script"] = nullptr;
        list.push_back(std::move(song));
    }
    return list.dump();
}

void BM_SongsWrite10kReference(benchmark::State &state)
{
    const auto songs = plainSongs();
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

// Keeps each benchmark's time per iteration for the ratios at the end.
class TimeKeeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
                times[r.run_name.str()] = r.GetAdjustedRealTime(); // with repetitions, the median
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home; // the data-protection key lives under the config folder
    Folders::redirect(home.path());
    benchmark::Initialize(&argc, argv);
    TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);

    const auto reference = keeper.times.find("BM_SongsWrite10kReference");
    if (reference != keeper.times.end() && reference->second > 0) {
        std::printf("\n10,000 songs written as records, against the same JSON by plain nlohmann (%.1f ms):", reference->second);
        for (const char *name : {"BM_SongsWrite10k", "BM_SongsWrite10kFirst", "BM_PlaylistWrite10k"})
            if (const auto it = keeper.times.find(name); it != keeper.times.end())
                std::printf("  %s %.1f ms = %.2fx", name, it->second, it->second / reference->second);
        std::printf("\n");
    }
    return 0;
}
