/*
 * Turns the site's JSON into plain records and those records into songs. The BiliJson readers give
 * a null pointer, an empty text or a default where a member is missing or of the wrong type, so
 * the fromJson functions read field after field without checks of their own. Seconds become
 * milliseconds while a record is built, except for an audio track's duration, which waits until
 * audioSong. A video may carry parts and a season; getList flattens both, and the BiliSongs
 * functions go through biliSongOf.
 */
#include "plugin/bili/bili_entities.h"

#include "quillon/util/json.h"

#include <cmath>
#include <limits>

// ---------------------------------------------------------------- tolerant readers

namespace BiliJson {

// The pointer leads into j, so it holds only while j lives unchanged. A member whose value is JSON
// null still gives a pointer; the typed readers below then turn it down.
const Json *member(const Json &j, const char *key)
{
    if (!j.is_object())
        return nullptr;
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

const Json *object(const Json &j, const char *key)
{
    const Json *m = member(j, key);
    return m && m->is_object() ? m : nullptr;
}

const Json *array(const Json &j, const char *key)
{
    const Json *m = member(j, key);
    return m && m->is_array() ? m : nullptr;
}

QString text(const Json &j, const char *key)
{
    const Json *m = member(j, key);
    return m && m->is_string() ? m->get<QString>() : QString();
}

std::optional<qint64> optNumber(const Json &j, const char *key)
{
    const Json *m = member(j, key);
    if (!m)
        return std::nullopt;
    if (m->is_number_integer())
        return m->get<qint64>();
    if (m->is_number_unsigned()) {
        const quint64 u = m->get<quint64>();
        return u <= quint64(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(u)) : std::nullopt;
    }
    if (m->is_number_float()) {
        const double d = m->get<double>();
        // A real is rounded to the nearest integer, so 2.6 gives 3. The bound stays under 2^53
        // (about 9.007e15), where a double still holds whole numbers exactly, and it keeps llround
        // within range.
        if (std::isfinite(d) && std::abs(d) < 9e15)
            return qint64(std::llround(d));
    }
    return std::nullopt;
}

qint64 number(const Json &j, const char *key, qint64 def)
{
    return optNumber(j, key).value_or(def);
}

qint64 secondsToMs(qint64 s)
{
    // a hostile number must not overflow into a negative time
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    // The limit is 9223372036854775, so 90 gives 90000 while 9223372036854776 gives 0 in place of
    // a wrapped product.
    return s > limit || s < -limit ? 0 : s * 1000;
}

MySrcImage_c picture(const Json &j, const char *key)
{
    const Json *m = member(j, key);
    return m ? MySrcImage_c::buildImageSrc(*m) : MySrcImage_c::buildImageSrc(Json());
}

} // namespace BiliJson

using namespace BiliJson;

// ---------------------------------------------------------------- records

BiliVideoInfoPagesItem_c BiliVideoInfoPagesItem_c::fromJson(const Json &j)
{
    BiliVideoInfoPagesItem_c p;
    p.duration = secondsToMs(number(j, "duration"));
    // A missing first frame leaves pic without a source; the video's fromJson then puts the cover
    // there.
    p.pic = picture(j, "first_frame");
    p.part = text(j, "part");
    p.page = number(j, "page");
    return p;
}

BiliVideoInfoEntity_c::BiliVideoInfoEntity_c(QString bvid, MySrcImage_c pic, qint64 attr, QString title, QString own,
                                             qint64 playNum, qint64 duration, qint64 created_time)
    : attr(attr)
    , bvid(std::move(bvid))
    , title(std::move(title))
    , own(std::move(own))
    , pic(std::move(pic))
    , playNum(playNum)
    , duration(duration)
    , created_time(created_time)
{
}

BiliVideoInfoEntity_c BiliVideoInfoEntity_c::fromJson(const Json &j)
{
    BiliVideoInfoEntity_c v;
    v.bvid = text(j, "bvid");
    v.title = text(j, "title");
    if (const Json *owner = object(j, "owner"))
        v.own = text(*owner, "name");
    v.pic = picture(j, "pic");
    v.playNum = number(j, "play");
    v.duration = secondsToMs(number(j, "duration"));
    v.created_time = secondsToMs(number(j, "pubdate"));

    if (const Json *pages = array(j, "pages")) {
        for (const Json &item : *pages) {
            BiliVideoInfoPagesItem_c p = BiliVideoInfoPagesItem_c::fromJson(item);
            if (p.pic.src.isEmpty())
                p.pic = v.pic;
            v.pages << p;
        }
        // a single part shows the video's cover, whatever frame the site gives
        if (v.pages.size() == 1)
            v.pages.first().pic = v.pic;
    }

    if (const Json *season = object(j, "ugc_season")) {
        auto s = std::make_shared<BiliUpFolderEntity_c>();
        s->type = BiliUpFolderType_e::Season;
        s->id = number(*season, "id", -1);
        s->cover = picture(*season, "cover");
        s->name = text(*season, "title");
        s->mid = number(*season, "mid", -1);
        s->total = number(*season, "ep_count");
        if (const Json *sections = array(*season, "sections")) {
            for (const Json &section : *sections) {
                const Json *episodes = array(section, "episodes");
                if (!episodes)
                    continue;
                for (const Json &ep : *episodes) {
                    // State, cover and times of an episode are read from its arc. One without an
                    // arc is left out, so videos can hold fewer entries than total, which is the
                    // reply's own ep_count.
                    const Json *arc = object(ep, "arc");
                    if (!arc)
                        continue;
                    BiliVideoInfoEntity_c e;
                    const MySrcImage_c arcPic = picture(*arc, "pic");
                    e.pic = !arcPic.src.isEmpty() ? arcPic : !s->cover.src.isEmpty() ? s->cover : v.pic;
                    e.attr = number(*arc, "state");
                    e.bvid = text(ep, "bvid");
                    e.title = text(ep, "title");
                    e.own = v.own;
                    e.playNum = v.playNum;
                    e.duration = secondsToMs(number(*arc, "duration"));
                    e.created_time = secondsToMs(number(*arc, "ctime"));
                    if (const Json *page = object(ep, "page")) {
                        BiliVideoInfoPagesItem_c p;
                        p.part = text(*page, "part");
                        p.duration = secondsToMs(number(*page, "duration"));
                        // A missing number gives 1 here, but 0 for a part in the video's own list.
                        // The part's pic stays empty, and getList and partSong then use the
                        // episode's cover.
                        p.page = number(*page, "page", 1);
                        e.pages << p;
                    }
                    s->videos << e;
                }
            }
        }
        // The season is filled first and shared as const from here on, so copies of the video
        // point to one season instead of copying its videos.
        v.upSeason = std::move(s);
    }
    return v;
}

// A video with 3 parts and a season of 5 gives 8 records, parts first. Nothing is merged, so a
// video that its own season lists appears again. Without parts or season the list is empty.
QList<BiliVideoInfoEntity_c> BiliVideoInfoEntity_c::getList() const
{
    QList<BiliVideoInfoEntity_c> out;
    for (const BiliVideoInfoPagesItem_c &p : pages) {
        BiliVideoInfoEntity_c one(bvid, p.pic.src.isEmpty() ? pic : p.pic, attr, p.part, own, 0, p.duration,
                                  created_time);
        // The record keeps its one part, so the part number survives, and it gets no season, so
        // getList on it gives just one record.
        one.pages = {p};
        out << one;
    }
    if (upSeason)
        out << upSeason->videos;
    return out;
}

BiliAudioInfoEntity_c BiliAudioInfoEntity_c::fromJson(const Json &j)
{
    BiliAudioInfoEntity_c a;
    a.uname = text(j, "uname");
    a.title = text(j, "title");
    // Kept in seconds here; audioSong multiplies it, so converting it here as well would make it
    // 1000 times too long.
    a.duration = number(j, "duration");
    a.passtime = secondsToMs(number(j, "passtime"));
    a.cover = picture(j, "cover");
    return a;
}

// ---------------------------------------------------------------- songs

namespace {

// The single place where a song is put together. text identifies the video or track in the audio
// source; page is none for audio tracks, and then no extra value is added. durationMs goes to both
// the info and the source.
SongEntity_c biliSongOf(const QString &text, std::optional<qint64> page, const QString &name, const QString &artist,
                      const MySrcImage_c &icon, qint64 durationMs, qint64 createdMs, bool forPlaylist)
{
    SongInfoEntity_c info;
    info.name = name;
    info.artist = artist;
    info.listen_num = 0;
    info.duration = durationMs;
    info.created_time = createdMs;
    if (forPlaylist)
        info.lasted_time = createdMs;
    SongAudioSrcInfo_c audio(MySrcType_e::Bili, -1, durationMs, MyAudioQuality_e::Undefined);
    if (page)
        audio.addInfos = {QString::number(*page)};
    SongEntity_c song;
    song.info = info;
    song.name = name;
    song.artist = artist;
    song.icon = icon.toMySrc();
    song.audio = {SongAudioSrc_c(text, std::move(audio))};
    return song;
}

} // namespace

namespace BiliSongs {

SongEntity_c partSong(const BiliVideoInfoEntity_c &video, const BiliVideoInfoPagesItem_c &part, bool forPlaylist)
{
    return biliSongOf(video.bvid, part.page, part.part, video.own, part.pic.src.isEmpty() ? video.pic : part.pic,
                    part.duration, video.created_time, forPlaylist);
}

SongEntity_c videoSong(const BiliVideoInfoEntity_c &video, bool forPlaylist)
{
    // The part number is fixed at 1, so this also works for search results, whose pages list is
    // empty.
    return biliSongOf(video.bvid, 1, video.title, video.own, video.pic, video.duration, video.created_time,
                    forPlaylist);
}

SongEntity_c audioSong(const QString &auid, const BiliAudioInfoEntity_c &track)
{
    return biliSongOf(auid, std::nullopt, track.title, track.uname, track.cover, secondsToMs(track.duration),
                    track.passtime, false);
}

} // namespace BiliSongs
