/*
 * Turns songs into JSON and back, and works out when two audio sources are the same. A song's
 * record nests text in text: info, icon, audio, video and lyric are strings that hold their own
 * encoded form, while script is a plain object or null. Reading goes from text through a parsed
 * value to fromJson, where a field of the wrong type throws; listFromJsonStr turns such a throw
 * into a log entry and no list. Writing has two paths, toJson and toJsonUtf8, which have to give
 * the same bytes, so a change to the stored fields has to be made in both and in fromJson.
 */
#include "entity/song_entity.h"

#include "entity/record_json.h"
#include "entity/webdav_entity.h"
#include "quillon/util/files.h"
#include "quillon/util/random.h"
#include "quillon/util/logger.h"

#include <QCryptographicHash>

namespace {

void logBadJson(const std::exception &e, const QString &text)
{
    EntityLog::playlistStore().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::what(e), text}));
}

// The sources of an "audio" or "video" text: a JSON array of text forms, read as far as it goes.
template<class Info> QList<MySrc_c<Info>> readSources(const Json &map, const char *key)
{
    // Filled outside the try block so that sources read before a failure survive it: when the
    // third of five entries throws, the first two are returned and the whole text is logged once.
    // A missing or empty text gives an empty list without a log entry.
    QList<MySrc_c<Info>> out;
    const auto text = JsonHelper::optStr(map, key); // a non-text value throws to the caller
    if (!text || text->isEmpty())
        return out;
    try {
        const Json list = RecordJson::parseArray(*text);
        out.reserve(qsizetype(list.size()));
        for (const auto &e : list)
            out.push_back(MySrc_c<Info>::fromString(e.get<QString>()));
    } catch (const std::exception &e) {
        logBadJson(e, *text);
    }
    return out;
}

template<class Info> QStringList textForms(const QList<MySrc_c<Info>> &list)
{
    QStringList out;
    out.reserve(list.size());
    for (const auto &s : list)
        out.push_back(s.toString());
    return out;
}

// The JSON text of a list of text forms; every level stays UTF-8.
template<class Info> std::string textFormsJson(const QList<MySrc_c<Info>> &list)
{
    // The reserve goes through the underlying array because the JSON value itself offers none. The
    // result is a string holding an array of strings, so a caller that puts it in a record escapes
    // it once more.
    Json j = Json::array();
    j.get_ref<Json::array_t &>().reserve(size_t(list.size()));
    for (const auto &s : list)
        j.push_back(JsonHelper::fromUtf8(s.toUtf8()));
    return JsonHelper::dumpString(j);
}

// the texts of a song's record: its own, the text forms (written by the dump from its
// fields) and the nested values written here, all UTF-8 as written
void appendJsonString(QByteArray &out, const QByteArray &utf8)
{
    JsonHelper::appendStrictString(out, utf8.constData(), utf8.size());
}

void appendJsonString(QByteArray &out, const QString &text)
{
    JsonHelper::appendString(out, text);
}

// The key is written without escaping, so it has to be plain text with no quotes or backslashes.
// Pass first as true for the opening key of an object; otherwise a comma is put before it.
void appendKey(QByteArray &out, const char *key, bool first = false)
{
    if (!first)
        out.append(',');
    out.append('"');
    out.append(key);
    out.append("\":", 2);
}

void appendInt(QByteArray &out, const char *key, qint64 value)
{
    appendKey(out, key);
    out.append(QByteArray::number(value));
}

// Builds the array as its own text first, then writes that text as one JSON string, so quotes are
// escaped at two levels. A single source with the form x gives the array ["x"], which lands in the
// record as "[\"x\"]". An empty list is written as "[]", not left out.
template<class Info> void appendTextForms(QByteArray &out, const char *key, const QList<MySrc_c<Info>> &list)
{
    QByteArray array;
    array.append('[');
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            array.append(',');
        appendJsonString(array, list[i].toUtf8());
    }
    array.append(']');
    appendKey(out, key);
    appendJsonString(out, array);
}

} // namespace

// ---------------------------------------------------------------- SongInfoEntity_c

SongInfoEntity_c SongInfoEntity_c::fromJson(const Json &map)
{
    using namespace JsonHelper;
    SongInfoEntity_c r;
    r.name = str(map, "name");
    r.artist = str(map, "artist");
    r.album = optStr(map, "album");
    r.track = optInteger(map, "track");
    r.listen_num = integer(map, "listen_num", 0);
    r.duration = optInteger(map, "duration");
    r.created_time = optInteger(map, "created_time");
    r.lasted_time = optInteger(map, "lasted_time");
    r.append_time = optInteger(map, "append_time");
    return r;
}

SongInfoEntity_c SongInfoEntity_c::fromJsonStr(const QString &text)
{
    return RecordJson::readObjectText<SongInfoEntity_c>(
        text, &SongInfoEntity_c::fromJson, [&text](const std::exception &e) { logBadJson(e, text); });
}

// The order of the keys here is repeated by hand in SongEntity_c::toJsonUtf8, and the two must
// stay in step. The 9 is the most keys the object can have.
Json SongInfoEntity_c::toJson() const
{
    JsonHelper::ObjectWriter j(9);
    j.put("name", name).put("artist", artist).putOpt("album", album).putOpt("track", track);
    j.put("listen_num", listen_num).putOpt("duration", duration).putOpt("created_time", created_time);
    j.putOpt("lasted_time", lasted_time).putOpt("append_time", append_time);
    return j.take();
}

// ---------------------------------------------------------------- SongEntity_c

SongEntity_c::SongEntity_c(qint64 sid, QString name, QString artist, std::optional<SongInfoEntity_c> info,
    MySrcPlain_c icon, QList<SongAudioSrc_c> audio, QList<SongVideoSrc_c> video, SongLyricSrc_c lyric,
    ScriptEntity_c script, std::shared_ptr<MySrcImage_c> tempIcon)
    : sid(sid)
    , name(std::move(name))
    , artist(std::move(artist))
    , icon(std::move(icon))
    , tempIcon(std::move(tempIcon))
    , audio(std::move(audio))
    , video(std::move(video))
    , lyric(std::move(lyric))
    , script(std::move(script))
{
    if (info) {
        this->info = std::move(*info);
    } else {
        // Reads the members, not the parameters of the same name, because those were moved from in
        // the initializer list and no longer hold the text.
        this->info.name = this->name;
        this->info.artist = this->artist;
    }
}

SongEntity_c SongEntity_c::fromJson(const Json &map)
{
    using namespace JsonHelper;
    auto audio = readSources<SongAudioSrcInfo_c>(map, "audio");
    auto video = readSources<SongVideoSrcInfo_c>(map, "video");
    const qint64 sid = integer(map, "sid", -1);
    QString name = str(map, "name");
    QString artist = str(map, "artist");
    // Stays empty when the record has no info text, which makes the constructor build the info
    // from the name and artist. An info text that is present replaces that default as a whole.
    std::optional<SongInfoEntity_c> info;
    if (auto text = optStr(map, "info"))
        info = SongInfoEntity_c::fromJsonStr(*text);
    MySrcPlain_c icon;
    if (auto text = optStr(map, "icon"))
        icon = MySrcPlain_c::fromString(*text);
    SongLyricSrc_c lyric;
    if (auto text = optStr(map, "lyric"))
        lyric = SongLyricSrc_c::fromString(*text);
    ScriptEntity_c script;
    // Anything but an object, such as the null written for a song without a script list, leaves
    // the default script.
    if (auto it = map.find("script"); it != map.end() && it->is_object())
        script = ScriptEntity_c::fromJson(*it);
    return SongEntity_c(sid, std::move(name), std::move(artist), std::move(info), std::move(icon), std::move(audio),
        std::move(video), std::move(lyric), std::move(script));
}

SongEntity_c SongEntity_c::fromJsonStr(const QString &text)
{
    return RecordJson::readObjectText<SongEntity_c>(
        text, &SongEntity_c::fromJson, [&text](const std::exception &e) { logBadJson(e, text); });
}

// All or nothing: one element that is not an object, or one song whose fromJson throws, ends the
// whole read with an exception. A damaged entry inside a song's audio or video text does not,
// since readSources catches it and that song just has fewer sources.
std::optional<QList<SongEntity_c>> SongEntity_c::listFromJson(const Json &array)
{
    if (!array.is_array())
        throw std::runtime_error("not a JSON array");
    QList<SongEntity_c> out;
    out.reserve(qsizetype(array.size()));
    for (const auto &e : array) {
        if (!e.is_object())
            throw std::runtime_error(std::string("a song must be an object, but is ") + e.type_name());
        out.push_back(fromJson(e));
    }
    return out;
}

std::optional<QList<SongEntity_c>> SongEntity_c::listFromJsonStr(const QString &text)
{
    try {
        return listFromJson(RecordJson::parseArray(text));
    } catch (const std::exception &e) {
        logBadJson(e, text);
        return std::nullopt;
    }
}

Json SongEntity_c::listToJson(const QList<SongEntity_c> &songs)
{
    Json j = Json::array();
    j.get_ref<Json::array_t &>().reserve(size_t(songs.size()));
    for (const auto &s : songs)
        j.push_back(s.toJson());
    return j;
}

// The same bytes as dumping listToJson, one song at a time: no value of the whole
// list is built, and the text is sized once from its first songs rather than grown
// (and copied) two dozen times.
QByteArray SongEntity_c::listToJsonUtf8(const QList<SongEntity_c> &songs)
{
    constexpr qsizetype kSample = 16;
    QByteArray out;
    out.append('[');
    for (qsizetype i = 0; i < songs.size(); ++i) {
        if (i > 0)
            out.append(',');
        JsonHelper::appendUtf8(out, songs[i].toJson());
        // Runs once, right after the sixteenth song, and only if more follow. The mean size so far
        // is scaled to the full count with an eighth to spare: 16,000 bytes after 16 of 1,000
        // songs gives 1,000 * 1,000 * 9 / 8 + 1 = 1,125,001 bytes. A wrong estimate costs only
        // memory or another growth, never content.
        if (i + 1 == kSample && songs.size() > kSample)
            out.reserve(out.size() / kSample * songs.size() * 9 / 8 + 1);
    }
    out.append(']');
    return out;
}

QString SongEntity_c::listToJsonStr(const QList<SongEntity_c> &songs)
{
    return QString::fromUtf8(listToJsonUtf8(songs));
}

Json SongEntity_c::toJson() const
{
    JsonHelper::ObjectWriter j(9);
    j.put("sid", sid).put("name", name).put("artist", artist);
    // Stored as a string containing JSON, not as a nested object; fromJson expects text here and
    // hands it to fromJsonStr.
    j.put("info", JsonHelper::dumpString(info.toJson()));
    j.put("icon", JsonHelper::fromUtf8(icon.toUtf8()));
    j.put("audio", textFormsJson(audio)).put("video", textFormsJson(video));
    j.put("lyric", JsonHelper::fromUtf8(lyric.toUtf8()));
    j.put("script", script.toJsonOrNull());
    return j.take();
}

QByteArray SongEntity_c::toJsonUtf8() const
{
    // written as toJson() and the dump would write it, without building the JSON value:
    // a scan writes thousands of these
    QByteArray infoText;
    infoText.reserve(256);
    appendKey(infoText.append('{'), "name", true);
    appendJsonString(infoText, info.name);
    appendKey(infoText, "artist");
    appendJsonString(infoText, info.artist);
    if (info.album) {
        appendKey(infoText, "album");
        appendJsonString(infoText, *info.album);
    }
    if (info.track)
        appendInt(infoText, "track", *info.track);
    appendInt(infoText, "listen_num", info.listen_num);
    // Pointers to the optionals, in the order SongInfoEntity_c::toJson puts them. The loop tests
    // presence, not value, so a duration of 0 is written and an absent one is skipped.
    const std::pair<const char *, const std::optional<qint64> *> times[] = {{"duration", &info.duration},
        {"created_time", &info.created_time}, {"lasted_time", &info.lasted_time}, {"append_time", &info.append_time}};
    for (const auto &[key, value] : times)
        if (*value)
            appendInt(infoText, key, **value);
    infoText.append('}');

    QByteArray out;
    // A starting size only, leaving room for the info text with its escapes and for the other
    // fields: 200 bytes of info reserve 856. Longer records still grow as needed.
    out.reserve(infoText.size() * 3 + 256);
    appendKey(out.append('{'), "sid", true);
    out.append(QByteArray::number(sid));
    appendKey(out, "name");
    appendJsonString(out, name);
    appendKey(out, "artist");
    appendJsonString(out, artist);
    appendKey(out, "info");
    appendJsonString(out, infoText);
    appendKey(out, "icon");
    appendJsonString(out, icon.toUtf8());
    appendTextForms(out, "audio", audio);
    appendTextForms(out, "video", video);
    appendKey(out, "lyric");
    appendJsonString(out, lyric.toUtf8());
    appendKey(out, "script");
    // Has to choose null in the same cases as script.toJsonOrNull() in toJson, or the two texts
    // would differ.
    if (script.list)
        JsonHelper::appendUtf8(out, script.toJson());
    else
        out.append("null");
    out.append('}');
    // the room left for escapes is not kept for as long as the row is
    out.squeeze();
    return out;
}

QStringList SongEntity_c::audioToJson() const
{
    return textForms(audio);
}

QStringList SongEntity_c::videoToJson() const
{
    return textForms(video);
}

SongEntity_c SongEntity_c::copyWith(std::optional<qint64> newSid) const
{
    // locators clone their info records when copied, so a plain copy is deep
    SongEntity_c c = *this;
    if (newSid)
        c.sid = *newSid;
    return c;
}

qint64 SongEntity_c::randSid()
{
    return MyRandom::get().nextInt(100000000);
}

// Draws until an id is free, so taken must leave at least one id of the range unused. The new id
// is not added to taken; a caller that draws several has to insert each one before the next call.
qint64 SongEntity_c::randSid(const QSet<qint64> &taken)
{
    qint64 sid = randSid();
    while (taken.contains(sid))
        sid = randSid();
    return sid;
}

qint64 SongEntity_c::randSid(const QList<SongEntity_c> &list)
{
    // Collected into a set first so that each draw is one lookup instead of a walk through the
    // list.
    QSet<qint64> taken;
    taken.reserve(list.size());
    for (const auto &s : list)
        taken.insert(s.sid);
    return randSid(taken);
}

// An empty list gives a default source here, whereas tryGetAudioSrc gives none; use the latter
// where the difference matters.
SongAudioSrc_c SongEntity_c::getAudioSrc() const
{
    return audio.isEmpty() ? SongAudioSrc_c() : audio.first();
}

std::optional<SongAudioSrc_c> SongEntity_c::tryGetAudioSrc(qsizetype index) const
{
    if (index < 0 || index >= audio.size())
        return std::nullopt;
    return audio[index];
}

MySrcType_e SongEntity_c::getAudioSrcType(qsizetype index) const
{
    if (index < 0 || index >= audio.size())
        return MySrcType_e::Undefined;
    return audio[index].info->type;
}

// True for an empty list and also for one whose sources all have an empty src.
bool SongEntity_c::isAudioSrcEmpty() const
{
    for (const auto &s : audio)
        if (!s.src.isEmpty())
            return false;
    return true;
}

// Joins the type with whatever else tells two sources of that type apart, then takes the MD5 as 32
// lowercase hex digits. Because the keys name entries that already exist in the caches, a change
// to any part or its order would make those entries unreachable.
QString SongEntity_c::audioSrcToKey(const SongAudioSrc_c &source)
{
    const auto &info = *source.info;
    QString key;
    switch (info.type) {
    case MySrcType_e::Bili:
        // The first added info is the part number, which keeps the parts of one video under
        // separate keys; an absent one joins as nothing.
        key = info.typeStr() + info.firstAddInfo().value_or(QString()) + source.src;
        break;
    case MySrcType_e::AliDrive:
        key = info.typeStr() + info.appInfo1.value_or(QString()) + source.src;
        break;
    case MySrcType_e::Webdav: {
        // The src of this type is itself a text form, so it is read and the key is made from its
        // type, path and src rather than from the raw text.
        const auto inner = WebdavSrc_c::fromString(source.src);
        key = info.typeStr() + inner.info->typeStr() + inner.info->path + inner.src;
        break;
    }
    case MySrcType_e::Undefined:
        key = source.src;
        break;
    default:
        key = info.typeStr() + source.src;
        break;
    }
    // one byte per UTF-16 code unit: its low eight bits
    QByteArray bytes(key.size(), Qt::Uninitialized);
    // Cutting to the low byte is part of the key's format: the unit U+4E2D goes in as byte 2D.
    // Hashing the UTF-8 text instead would change the key of every source with characters above
    // U+007F.
    for (qsizetype i = 0; i < key.size(); ++i)
        bytes[i] = char(key[i].unicode() & 0xff);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool SongEntity_c::contrastAudioSrc(const SongAudioSrc_c &a, const SongAudioSrc_c &b)
{
    const auto &ia = *a.info;
    const auto &ib = *b.info;
    if (ia.type != ib.type)
        return false;
    switch (ia.type) {
    case MySrcType_e::AliDrive:
        // Compares the optionals themselves, so an absent drive id and an empty one count as
        // different.
        if (ia.appInfo1 != ib.appInfo1)
            return false;
        break;
    case MySrcType_e::Bili:
        if (ia.firstAddInfo() != ib.firstAddInfo())
            return false;
        break;
    case MySrcType_e::Webdav: {
        // the program's own form is read without a JSON parser
        const auto sa = WebdavSrcParts::simple(a.src);
        const auto sb = WebdavSrcParts::simple(b.src);
        // The short way is taken only when both texts have the simple form. If either does not,
        // both are read in full, so the two sides are compared on the same terms, path and src,
        // however their texts are laid out.
        if (sa && sb)
            return sa->path == sb->path && sa->src == sb->src;
        const auto wa = WebdavSrc_c::fromString(a.src);
        const auto wb = WebdavSrc_c::fromString(b.src);
        return wa.info->path == wb.info->path && wa.src == wb.src;
    }
    default:
        break;
    }
    return a.src == b.src;
}

// Two absent sources count as the same, one absent and one present as different.
bool SongEntity_c::contrastAudioSrc(const std::optional<SongAudioSrc_c> &a, const std::optional<SongAudioSrc_c> &b)
{
    if (!a || !b)
        return !a && !b;
    return contrastAudioSrc(*a, *b);
}

QString SongEntity_c::getAudioSrcName(const SongAudioSrc_c &source)
{
    const auto &info = *source.info;
    QString path = source.src;
    // Uses the stored name when there is one; a source of this type without it falls back to the
    // file name in src. For Webdav the path has to be taken out of the nested text form first.
    if (info.type == MySrcType_e::BaiduPan && info.appInfo1 && !info.appInfo1->isEmpty())
        path = *info.appInfo1;
    else if (info.type == MySrcType_e::Webdav)
        path = WebdavSrc_c::fromString(source.src).info->path;
    return MyFiles::getFileName(path);
}

bool SongEntity_c::canDonwloadSrc(std::optional<MySrcType_e> type)
{
    if (!type)
        return false;
    switch (*type) {
    case MySrcType_e::Webdav:
    case MySrcType_e::MyId:
    case MySrcType_e::UrlLink:
    case MySrcType_e::AliDrive:
    case MySrcType_e::BaiduPan:
    case MySrcType_e::MyLink:
    case MySrcType_e::MyCos:
        return true;
    // Kinds not listed above, Undefined and Bili among them, cannot be downloaded, and a newly
    // added kind stays that way until it is listed.
    default:
        return false;
    }
}

// Written by hand to leave out tempIcon, so a new stored field has to be added here too. The sid
// counts: a copy made with copyWith and a different id is not equal to its original.
bool SongEntity_c::operator==(const SongEntity_c &o) const
{
    return sid == o.sid && info == o.info && name == o.name && artist == o.artist && icon == o.icon && audio == o.audio
        && video == o.video && lyric == o.lyric && script == o.script;
}
