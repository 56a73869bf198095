/*
 * Reads and writes song lists as JSON, copies them, adds and removes their songs, and answers
 * whether two lists share audio or whose list one is. The adding methods gather the sids in use,
 * draw a fresh one for each incoming song and stamp it with the time; the checked ones also pass
 * it through an index of audio sources that drops repeats. That index depends on sameAudioHash and
 * contrastSongAudio agreeing on what counts as equal. song, song_num and songAvailable belong
 * together, so a method that changes the songs in place brings song_num in line before it returns.
 */
#include "entity/playlist_entity.h"

#include "entity/record_json.h"
#include "entity/webdav_entity.h"
#include "quillon/util/clock.h"
#include "quillon/util/logger.h"

#include <QHash>
#include <QMultiHash>
#include <QSet>

#include <type_traits>
#include <utility>

namespace {

// The source lists of songs by their same-audio hash: a repeat is found by one look-up
// and compared only with the lists of its hash, never with every list.
class SameAudioIndex {
public:
    SameAudioIndex() = default;
    explicit SameAudioIndex(const QList<SongEntity_c> &songs)
    {
        m_lists.reserve(songs.size());
        for (const auto &s : songs)
            m_lists.insert(PlaylistEntity_c::sameAudioHash(s.audio), s.audio);
    }
    void reserve(qsizetype n) { m_lists.reserve(n); }
    bool contains(const QList<SongAudioSrc_c> &audio, size_t hash) const
    {
        // constFind lands on the first entry of the hash, and entries with equal keys follow one
        // another in a QMultiHash, so the walk can end at the first other key. Different source
        // lists may share a hash, which is why contrastSongAudio has the last word.
        for (auto it = m_lists.constFind(hash); it != m_lists.cend() && it.key() == hash; ++it)
            if (PlaylistEntity_c::contrastSongAudio(*it, audio))
                return true;
        return false;
    }
    // the lists are shared, not copied
    void add(const QList<SongAudioSrc_c> &audio, size_t hash) { m_lists.insert(hash, audio); }
    // False when the sources were there already.
    bool add(const QList<SongAudioSrc_c> &audio)
    {
        // Hashed once for both the look-up and the insertion, since hashing may have to parse a
        // locator.
        const size_t hash = PlaylistEntity_c::sameAudioHash(audio);
        if (contains(audio, hash))
            return false;
        add(audio, hash);
        return true;
    }

private:
    // A multi-hash, because two different source lists with the same hash must both stay findable.
    QMultiHash<size_t, QList<SongAudioSrc_c>> m_lists;
};

QSet<qint64> sidsOf(const QList<SongEntity_c> &list)
{
    QSet<qint64> taken;
    taken.reserve(list.size());
    for (const auto &s : list)
        taken.insert(s.sid);
    return taken;
}

// The song for a list: a fresh sid no song of the list has, stamped with the time of adding.
void stamp(SongEntity_c &c, QSet<qint64> &taken, qint64 now)
{
    // The new sid goes into taken at once, so the next song of the same batch cannot draw it
    // again.
    c.sid = SongEntity_c::randSid(taken);
    taken.insert(c.sid);
    c.info.append_time = now;
}

// Takes the song by value, so the stamp lands on the copy and the caller's song keeps its own sid
// and time.
SongEntity_c takeIn(SongEntity_c c, QSet<qint64> &taken, qint64 now)
{
    stamp(c, taken, now);
    return c;
}

// Songs given by value are moved into the list; by reference, copied.
template<class Songs>
qsizetype addTo(QList<SongEntity_c> &list, Songs &&songs, bool checkSameAudio, QSet<qint64> *known)
{
    // Shared by both cAddSongs overloads. The return value is the growth of the list, which is
    // less than songs.size() when repeats were dropped.
    const qsizetype before = list.size();
    const qint64 now = Clock::get().nowMs();
    QSet<qint64> own;
    // With a caller's set, its sids are trusted to cover the list and new ones are written back
    // into it; without one, the sids are gathered here from the list.
    QSet<qint64> &taken = known ? *known : own;
    if (!known)
        taken = sidsOf(list);
    // Left empty when no audio check is wanted, which spares hashing the whole list.
    std::optional<SameAudioIndex> index;
    if (checkSameAudio)
        index.emplace(list);
    PlaylistEntity_c::cGrowFor(list, songs.size());
    for (auto &s : songs) {
        // The index learns each song as it tests it, so repeats inside the batch are dropped too:
        // with A in the list and B, A, B coming in, only the first B is added and the result is 1.
        if (index && !index->add(s.audio))
            continue;
        // Constness of the deduced type picks the branch: a const list must keep its songs as they
        // are, so each is copied before stamping.
        if constexpr (std::is_const_v<std::remove_reference_t<Songs>>)
            list.push_back(takeIn(s, taken, now));
        else {
            // stamped where it is and moved once: each move of a song allocates
            stamp(s, taken, now);
            list.push_back(std::move(s));
        }
    }
    return list.size() - before;
}

// After songs were taken in: the count follows the list, which now holds the songs.
void markLoaded(PlaylistEntity_c &p)
{
    p.song_num = p.song.size();
    p.songAvailable = true;
}

} // namespace

PlaylistEntity_c PlaylistEntity_c::fromJson(const Json &map)
{
    using namespace JsonHelper;
    PlaylistEntity_c r;
    // The script may be a nested object or a string holding JSON, the form toJsonStr_noSong need
    // not match exactly; null, an empty string or another type leaves the default script.
    if (auto it = map.find("script"); it != map.end()) {
        if (it->is_string() && !it->get_ref<const std::string &>().empty())
            r.script = ScriptEntity_c::fromJsonStr(it->get<QString>());
        else if (it->is_object())
            r.script = ScriptEntity_c::fromJson(*it);
    }
    r.pid = integer(map, "pid", -1);
    r.uid = integer(map, "uid", -1);
    r.state = integer(map, "state", -1);
    r.access = integer(map, "access", -1);
    r.type = integer(map, "type", -1);
    r.listen = integer(map, "listen", 0);
    r.love = integer(map, "love", 0);
    r.star = integer(map, "star", 0);
    r.song_num = integer(map, "song_num", 0);
    r.icon = iconFrom(str(map, "icon"));
    r.name = str(map, "name");
    r.passwd = str(map, "passwd");
    r.depict = str(map, "depict");
    r.songAvailable = boolean(map, "songAvailable");
    r.islove = boolean(map, "islove");
    r.isstar = boolean(map, "isstar");
    r.created_time = optInteger(map, "created_time");
    r.lasted_time = optInteger(map, "lasted_time");

    auto songs = map.find("song");
    // Without songs in the record, song_num and songAvailable stay as read above, so a list can
    // know its count before its songs are loaded.
    if (songs == map.end() || songs->is_null())
        return r;
    // An error among the songs is logged and does not lose the record: the songs read before it
    // stay in the list. The count and the flag are replaced only after the last entry was read.
    try {
        if (!songs->is_array())
            throw std::runtime_error(std::string("song must be a list, but is ") + songs->type_name());
        r.song.reserve(qsizetype(songs->size()));
        for (const auto &e : *songs) {
            if (!e.is_object())
                throw std::runtime_error(std::string("a song must be an object, but is ") + e.type_name());
            r.song.push_back(SongEntity_c::fromJson(e));
        }
        r.song_num = r.song.size();
        r.songAvailable = true;
    } catch (const std::exception &e) {
        EntityLog::playlistStore().severe(
            MyLogItem(QStringLiteral("json['song'] 解析错误"), {EntityLog::what(e), JsonHelper::toText(*songs)}));
    }
    return r;
}

PlaylistEntity_c PlaylistEntity_c::fromJsonStr(const QString &text)
{
    return RecordJson::readObjectText<PlaylistEntity_c>(text, &fromJson, [](const std::exception &e) {
        EntityLog::playlistStore().severe(MyLogItem(QStringLiteral("Json 解析失败"), {EntityLog::what(e)}));
    });
}

QString PlaylistEntity_c::toJsonStr_noSong() const
{
    Json j = Json::object();
    j["pid"] = pid;
    j["uid"] = uid;
    j["icon"] = icon.toString();
    j["name"] = name;
    j["state"] = state;
    j["access"] = access;
    j["type"] = type;
    j["passwd"] = passwd;
    j["depict"] = depict;
    j["listen"] = listen;
    j["love"] = love;
    j["star"] = star;
    j["song_num"] = song_num;
    // Written as a constant, not from the field: the text has no "song" key, and fromJson would
    // otherwise bring back a list that claims to hold songs it lacks. song_num keeps the real
    // count.
    j["songAvailable"] = false;
    j["islove"] = islove;
    j["isstar"] = isstar;
    j["created_time"] = JsonHelper::orNull(created_time);
    j["lasted_time"] = JsonHelper::orNull(lasted_time);
    j["script"] = script.toJsonOrNull();
    return JsonHelper::dump(j);
}

PlaylistEntity_c PlaylistEntity_c::copyWith(std::optional<ScriptEntity_c> newScript,
    std::optional<QList<SongEntity_c>> newSong, std::optional<bool> newSongAvailable,
    std::optional<qint64> newSongNum) const
{
    PlaylistEntity_c c;
    c.pid = pid;
    c.uid = uid;
    c.icon = icon.copyWith();
    c.name = name;
    c.state = state;
    c.access = access;
    c.type = type;
    c.passwd = passwd;
    c.depict = depict;
    c.listen = listen;
    c.love = love;
    c.star = star;
    c.islove = islove;
    c.isstar = isstar;
    c.created_time = created_time;
    c.lasted_time = lasted_time;
    c.script = newScript ? std::move(*newScript) : script.copyWith();
    // The count is not derived from newSong: a caller that replaces the songs passes newSongNum
    // too, or the old count is carried over.
    c.song_num = newSongNum.value_or(song_num);
    // newSongAvailable is looked at only together with newSong; a copy that keeps its songs keeps
    // their flag as well.
    if (newSong) {
        c.song = std::move(*newSong);
        c.songAvailable = newSongAvailable.value_or(songAvailable);
    } else {
        c.song.reserve(song.size());
        for (const auto &s : song)
            c.song.push_back(s.copyWith());
        c.songAvailable = songAvailable;
    }
    return c;
}

// No value and an empty list differ: no value means the songs are not loaded, an empty list means
// they are loaded and there are none.
void PlaylistEntity_c::setSongs(std::optional<QList<SongEntity_c>> songs)
{
    if (!songs) {
        song.clear();
        song_num = 0;
        songAvailable = false;
        return;
    }
    song = std::move(*songs);
    song_num = song.size();
    songAvailable = true;
}

// No audio check here, so a song already in the list is added a second time under a new sid.
bool PlaylistEntity_c::addSong(const SongEntity_c &s)
{
    QList<SongEntity_c> one{s};
    cAddSongs(song, one, false);
    markLoaded(*this);
    return true;
}

bool PlaylistEntity_c::prevSong(const SongEntity_c &s)
{
    // The sids are gathered before the insertion, so the song drawn for the front cannot clash
    // with one behind it. As in addSong, repeats are let in.
    QSet<qint64> taken = sidsOf(song);
    song.push_front(takeIn(s, taken, Clock::get().nowMs()));
    markLoaded(*this);
    return true;
}

qsizetype PlaylistEntity_c::addSongs(const QList<SongEntity_c> &songs)
{
    const qsizetype added = cAddSongs(song, songs, true);
    markLoaded(*this);
    return added;
}

qsizetype PlaylistEntity_c::prevSongs(const QList<SongEntity_c> &songs)
{
    // dropRepeats stays false: songs whose sources the list already has are left out, but repeats
    // within the given songs all go in.
    const qsizetype added = cPrevSongs(song, songs);
    markLoaded(*this);
    return added;
}

qsizetype PlaylistEntity_c::cAddSongs(QList<SongEntity_c> &list, const QList<SongEntity_c> &songs, bool checkSameAudio)
{
    return addTo(list, songs, checkSameAudio, nullptr);
}

qsizetype PlaylistEntity_c::cAddSongs(QList<SongEntity_c> &list, QList<SongEntity_c> &&songs, QSet<qint64> &taken)
{
    // Iterating a shared list through a non-const reference would first copy all of it, only to
    // move the songs out of that copy. A shared list is therefore read as const and copied song by
    // song; only an unshared one is moved from.
    if (songs.isDetached())
        return addTo(list, songs, false, &taken);
    return addTo(list, std::as_const(songs), false, &taken);
}

void PlaylistEntity_c::cGrowFor(QList<SongEntity_c> &list, qsizetype more)
{
    // grown by half at least: a list filled a chunk at a time is not moved for every chunk
    if (const qsizetype needed = list.size() + more; list.capacity() < needed)
        list.reserve(qMax(needed, list.capacity() + list.capacity() / 2));
}

void PlaylistEntity_c::cAddSong(QList<SongEntity_c> &list, SongEntity_c &&song, QSet<qint64> &taken, qint64 now,
                                std::optional<qint64> sid)
{
    // A sid drawn earlier is recorded in taken as well, so later draws against the set cannot
    // repeat it.
    if (sid) {
        song.sid = *sid;
        taken.insert(*sid);
        song.info.append_time = now;
    } else {
        stamp(song, taken, now);
    }
    list.push_back(std::move(song));
}

// Builds the new front part separately, then hangs the old list behind it. With A, B in the list
// and C, A, C given, the result is C, C, A, B and 2, or with dropRepeats C, A, B and 1.
qsizetype PlaylistEntity_c::cPrevSongs(QList<SongEntity_c> &list, const QList<SongEntity_c> &songs, bool dropRepeats)
{
    const qint64 now = Clock::get().nowMs();
    QSet<qint64> taken = sidsOf(list);
    taken.reserve(list.size() + songs.size());
    const SameAudioIndex index(list); // only the songs that were there before
    SameAudioIndex batch;
    if (dropRepeats)
        batch.reserve(songs.size());
    QList<SongEntity_c> block;
    // Room for both parts, so appending the old songs below needs no second allocation.
    block.reserve(songs.size() + list.size());
    for (const auto &s : songs) {
        const size_t hash = sameAudioHash(s.audio);
        if (index.contains(s.audio, hash))
            continue;
        if (dropRepeats) {
            if (batch.contains(s.audio, hash))
                continue;
            batch.add(s.audio, hash);
        }
        block.push_back(takeIn(s, taken, now));
    }
    // Read before the old songs are appended, as block.size() would count them too from then on.
    const qsizetype added = block.size();
    block.append(std::move(list));
    list = std::move(block);
    return added;
}

bool PlaylistEntity_c::removeFirstSongBySid(qint64 sid)
{
    for (qsizetype i = 0; i < song.size(); ++i) {
        if (song[i].sid == sid) {
            // Returning right after the removal means the shifted indexes are never used; a later
            // song with the same sid would stay.
            song.removeAt(i);
            song_num = song.size();
            return true;
        }
    }
    return false;
}

void PlaylistEntity_c::removeFirstSongByAudio(const QList<SongAudioSrc_c> &audio)
{
    for (qsizetype i = 0; i < song.size(); ++i) {
        if (contrastSongAudio(song[i].audio, audio)) {
            song.removeAt(i);
            song_num = song.size();
            return;
        }
    }
}

// Only fields that decide equality may be mixed in. One more field would give equal lists
// different hashes, and the index would miss repeats without any error; one field fewer only costs
// extra comparisons.
size_t PlaylistEntity_c::sameAudioHash(const QList<SongAudioSrc_c> &audio)
{
    // the fields contrastAudioSrc compares, kind by kind
    size_t h = qHash(audio.size());
    // The result depends on the order of mixing, which fits contrastSongAudio: it compares
    // position by position, so the same sources in another order are another list.
    const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    // The added 1 keeps a present text whose hash is 0 apart from an absent one, which is mixed as
    // 0.
    const auto mixOptional = [&mix](const std::optional<QString> &v) { mix(v ? qHash(*v) + 1 : 0); };
    for (const SongAudioSrc_c &a : audio) {
        const SongAudioSrcInfo_c &info = *a.info;
        mix(size_t(info.type));
        switch (info.type) {
        case MySrcType_e::Webdav:
            // The short way is tried first and the full reader used when it gives nothing. Both
            // must yield the same path and src for a locator, or equal lists would hash apart.
            if (const auto inner = WebdavSrcParts::simple(a.src)) {
                mix(qHash(inner->path));
                mix(qHash(inner->src));
            } else {
                const WebdavSrc_c read = WebdavSrc_c::fromString(a.src);
                mix(qHash(QStringView(read.info->path)));
                mix(qHash(QStringView(read.src)));
            }
            break;
        case MySrcType_e::AliDrive:
            mixOptional(info.appInfo1);
            mix(qHash(a.src));
            break;
        case MySrcType_e::Bili:
            mixOptional(info.firstAddInfo());
            mix(qHash(a.src));
            break;
        default:
            mix(qHash(a.src));
            break;
        }
    }
    return h;
}

bool PlaylistEntity_c::contrastSongAudio(const QList<SongAudioSrc_c> &a, const QList<SongAudioSrc_c> &b)
{
    // Two lists without sources are equal, so of several songs with no source a checked addition
    // keeps only one.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!SongEntity_c::contrastAudioSrc(a[i], b[i]))
            return false;
    return true;
}

// The pid test alone would let through lists kept here, such as 101; the type test is what keeps
// the local (101) and history (102) types out.
bool PlaylistEntity_c::isNetMine(qint64 signedInUid) const
{
    // -1 is nobody signed in: a list of the service without an owner is nobody's own
    return signedInUid != -1 && pid > 0 && uid == signedInUid && (type == 100 || type == 200);
}

bool PlaylistEntity_c::isUsersOwn(std::optional<qint64> signedInUid) const
{
    // Any pid below 1000000 is enough even with nobody signed in, and that includes the default
    // -1; from there on the uid has to match.
    return pid < pidNetFirst || (signedInUid && *signedInUid == uid);
}

QList<SongEntity_c> PlaylistEntity_c::songsLeaving(QList<SongEntity_c> songs, std::optional<qint64> signedInUid) const
{
    if (isUsersOwn(signedInUid))
        return songs;
    // The list came in by value, so clearing the scripts does not touch the songs still held by
    // the caller.
    for (SongEntity_c &s : songs)
        s.script = ScriptEntity_c();
    return songs;
}

bool PlaylistEntity_c::contrastPlaylist_resetslist(
    const PlaylistEntity_c &a, const PlaylistEntity_c &b, bool keepsRandomOrder)
{
    if (a.pid != b.pid || a.type != b.type || a.song.size() != b.song.size() || !(a.script == b.script))
        return false;
    if (keepsRandomOrder)
        return true;
    // The sizes are equal by now, so testing a for emptiness covers b too, and first() is not
    // called on an empty list.
    return a.song.isEmpty() || a.song.first() == b.song.first();
}
