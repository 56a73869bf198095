/*
 * Builds test songs from nothing but their index, so song i has the same values whichever function
 * asks for it. The records come straight from makeSong; the plain form is made by building the
 * same record again and copying its fields out as UTF-8, and plainWrite turns that copy into JSON
 * text. No state is kept between calls. A field added to the record has to be carried through the
 * struct, the copying loop and the writer by hand, or the two sides stop writing the same content.
 */
#pragma once
// The songs of a 10,000-song playlist as records, and the same songs held as UTF-8
// and written by plain nlohmann into the same JSON: the reference a playlist's write
// is measured against.
#include "entity/song_entity.h"
#include "quillon/util/json.h"

#include <string>
#include <vector>

namespace PlainSongs {

inline SongEntity_c makeSong(int i)
{
    SongInfoEntity_c info;
    info.name = QStringLiteral("晴天 %1").arg(i);
    info.artist = QStringLiteral("周杰伦");
    info.album = QStringLiteral("叶惠美");
    info.duration = 200000 + i;
    // Both times get the same value, and plainWrite relies on it: it writes lasted_time and
    // append_time from the one field `lasted`.
    info.lasted_time = 1700000000000 + i;
    info.append_time = 1700000000000 + i;
    QList<SongAudioSrc_c> audio;
    audio << SongAudioSrc_c(QStringLiteral("D:/音乐/周杰伦/晴天 %1.flac").arg(i),
                            SongAudioSrcInfo_c(MySrcType_e::Local, 30000000 + i, 200000 + i, MyAudioQuality_e::Hifi,
                                               QStringLiteral("晴天 %1.flac").arg(i), std::nullopt,
                                               QStringLiteral("9e107d9d372bb6826bd81d3542a419d6"),
                                               QStringLiteral("2fd4e1c67a2d28fced849ee1bb76e7391b93eb12")));
    // Every fourth song, beginning with song 0, has a second source. Song 8 gets the id
    // "BV1xx411c8" and the part "2" (8 % 7 + 1); song 9 has its local file alone.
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

inline QList<SongEntity_c> makeSongs(int n)
{
    QList<SongEntity_c> songs;
    songs.reserve(n);
    for (int i = 0; i < n; ++i)
        songs << makeSong(i);
    return songs;
}

// The same songs held as UTF-8, written by plain nlohmann into the same three levels
// (song list, then each song's info and source lists, then each source's info): the
// reference the records' writer is measured against.
struct PlainSong {
    qint64 sid;
    std::string name, artist, album, path, fileName, md5, sha1, cover, lyric, bv, part;
    qint64 duration, lasted, size;
    bool bili;
};

inline std::vector<PlainSong> plainSongs(int kSongs)
{
    std::vector<PlainSong> out;
    out.reserve(kSongs);
    for (int i = 0; i < kSongs; ++i) {
        const SongEntity_c s = makeSong(i);
        const auto &a = *s.audio[0].info;
        // The values are matched to PlainSong's members by position. Most neighbours are strings,
        // so two swapped entries would still compile and put one field's text under another's key.
        // The last value says whether a second source exists; without one, bv and part stay empty.
        out.push_back({s.sid, s.name.toStdString(), s.artist.toStdString(), s.info.album->toStdString(),
                       s.audio[0].src.toStdString(), a.fileName->toStdString(), a.hash_md5->toStdString(),
                       a.hash_sha1->toStdString(), s.icon.src.toStdString(), s.lyric.src.toStdString(),
                       s.audio.size() > 1 ? s.audio[1].src.toStdString() : std::string(),
                       s.audio.size() > 1 ? s.audio[1].info->addInfos[0].toStdString() : std::string(),
                       *s.info.duration, *s.info.lasted_time, a.size, s.audio.size() > 1});
    }
    return out;
}

inline std::string plainWrite(const std::vector<PlainSong> &songs)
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
        // The type, the quality and the empty addInfos are literals here, not read from the
        // record, so a change to them in makeSong has to be repeated in this function.
        local["type"] = "local";
        local["size"] = s.size;
        local["duration"] = s.duration;
        local["quality"] = 40;
        local["addInfos"] = "[]";
        local["fileName"] = s.fileName;
        local["hash_md5"] = s.md5;
        local["hash_sha1"] = s.sha1;
        Json audio = Json::array();
        // A source is one string: its details as JSON text with the path put directly behind the
        // closing brace, no separator between them. The cover and the lyric below are joined the
        // same way.
        audio.push_back(local.dump() + s.path);
        if (s.bili) {
            Json bili = Json::object();
            bili["type"] = "bili";
            bili["size"] = -1;
            bili["duration"] = -1;
            bili["quality"] = 20;
            // The list of parts is itself stored as text: part "2" becomes the string ["2"], whose
            // quotes are escaped once more at each dump around it.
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

} // namespace PlainSongs
