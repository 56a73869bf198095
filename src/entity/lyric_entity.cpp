/*
 * Turns lyric records, their lines and the locators of lyric files into JSON and back, and maps
 * each origin of a lyric to a display name and a cache code. A record is read field by field, and
 * its nested lyric goes through the same reader that serves a lyric text stored alone. The readers
 * of lines and lyrics throw on a wrong shape, while a record catches that for its nested lyric,
 * logs it and carries on with an empty one. Hashes are taken over the written JSON, so the key
 * order of the writers matters.
 */
#include "entity/lyric_entity.h"

#include "entity/info_reading.h"
#include "entity/record_json.h"
#include "quillon/util/logger.h"

#include <QCryptographicHash>
#include <array>
#include <typeinfo>

// ---------------------------------------------------------------- lines and lyrics

LyricSrcItemEntity_c LyricSrcItemEntity_c::fromJson(const Json &map)
{
    LyricSrcItemEntity_c item;
    auto t = map.find("time");
    // A missing or non-numeric time becomes 0, not the -1 of a default-constructed line. A stored
    // -1 is a number and stays -1.
    item.time = (t != map.end() && t->is_number()) ? t->get<double>() : 0;
    item.content = JsonHelper::str(map, "content");
    return item;
}

Json LyricSrcItemEntity_c::toJson() const
{
    Json j = Json::object();
    j["time"] = time;
    j["content"] = content;
    return j;
}

LyricSrcEntity_c LyricSrcEntity_c::fromJson(const Json &map)
{
    LyricSrcEntity_c lyric;
    if (!map.is_object())
        throw Json::type_error::create(302, std::string("a lyric must be an object, but is ") + map.type_name(), &map);
    // the tags as one copy: the ordered object looks every key up one by one, so
    // building it key by key takes time in the square of the tags
    lyric.data = map;
    // The lines belong in lrc alone; left here as well, they would appear among the tags and count
    // twice in a comparison.
    lyric.data.erase("lrc");
    const auto it = map.find("lrc");
    if (it == map.end())
        return lyric;
    Json lines = Json::array();
    // The lines come either as an array or as a text that itself holds a JSON array. An empty
    // text, null, a number or an object leaves this an empty array, so the lyric keeps its tags
    // and has no lines. A text that parses to something else, such as "{}", throws.
    if (it->is_array()) {
        lines = *it;
    } else if (it->is_string() && !it->get_ref<const std::string &>().empty()) {
        lines = JsonHelper::parse(it->get<QString>());
        if (!lines.is_array())
            throw Json::type_error::create(302, "lrc must be a list", &*it);
    }
    lyric.lrc.reserve(qsizetype(lines.size()));
    for (const auto &line : lines) {
        // One entry that is no object rejects the whole lyric, so a caller gets no partly read
        // one.
        if (!line.is_object())
            throw Json::type_error::create(302, std::string("a line must be an object, but is ") + line.type_name(), &line);
        lyric.lrc.push_back(LyricSrcItemEntity_c::fromJson(line));
    }
    return lyric;
}

Json LyricSrcEntity_c::toJson() const
{
    // data is a public field and may hold something other than an object, which cannot be erased
    // from by key. An "lrc" tag in it gives way to the lines in lrc.
    Json j = data.is_object() ? data : Json::object();
    j.erase("lrc");
    Json lines = Json::array();
    for (const auto &line : lrc)
        lines.push_back(line.toJson());
    // Added after the erase, so in the ordered object the lines follow the tags. getLrcHash hashes
    // this text, so moving the key would change the hashes.
    j["lrc"] = std::move(lines);
    return j;
}

// ---------------------------------------------------------------- LyricSrcInfo_c

Json LyricSrcInfo_c::toJson() const
{
    Json j = MySrcInfo_c::toJson();
    // An empty object from the base class is passed on as it is, since adding the position would
    // make it look like a filled locator. fieldsJson below adds the key in either case.
    if (!j.empty())
        j["src_position"] = JsonHelper::orNull(src_position);
    return j;
}

bool LyricSrcInfo_c::oFromJson(const Json &map)
{
    // The lambda fills the field this class adds, and writes it to the object it is handed, not to
    // this.
    return readInfoFresh(*this, map, [&map](LyricSrcInfo_c &r) {
        r.src_position = JsonHelper::optStr(map, "src_position");
        return true;
    });
}

qint64 LyricSrcInfo_c::hashCode() const
{
    // The hash may use just what sameFields compares, or two equal infos could hash differently.
    return MyHash::add(MySrcInfo_c::hashCode(), MyHash::optional(src_position, MyHash::text));
}

Json LyricSrcInfo_c::fieldsJson() const
{
    Json j = MySrcInfo_c::fieldsJson();
    j["src_position"] = JsonHelper::orNull(src_position);
    return j;
}

bool LyricSrcInfo_c::sameFields(const MySrcInfo_c &other) const
{
    // The exact type is checked first because the static_cast below is valid for this class alone.
    // The class is final, so no subclass is shut out.
    if (typeid(other) != typeid(LyricSrcInfo_c))
        return false;
    const auto &o = static_cast<const LyricSrcInfo_c &>(other);
    return type == o.type && src_position == o.src_position;
}

// ---------------------------------------------------------------- SongAppendLyricInfo_c

Json SongAppendLyricInfo_c::toJson() const
{
    Json j = MySrcInfo_c::toJson();
    if (!j.empty())
        j["offset"] = JsonHelper::orNull(offset);
    return j;
}

bool SongAppendLyricInfo_c::oFromJson(const Json &map)
{
    return readInfoFresh(*this, map, [&map](SongAppendLyricInfo_c &r) {
        r.offset = JsonHelper::optReal(map, "offset");
        return true;
    });
}

qint64 SongAppendLyricInfo_c::hashCode() const
{
    return MyHash::add(MySrcInfo_c::hashCode(), MyHash::optional(offset, MyHash::real));
}

Json SongAppendLyricInfo_c::fieldsJson() const
{
    Json j = MySrcInfo_c::fieldsJson();
    j["offset"] = JsonHelper::orNull(offset);
    return j;
}

bool SongAppendLyricInfo_c::sameFields(const MySrcInfo_c &other) const
{
    if (typeid(other) != typeid(SongAppendLyricInfo_c))
        return false;
    const auto &o = static_cast<const SongAppendLyricInfo_c &>(other);
    return type == o.type && sameReal(offset, o.offset);
}

SongLyricSrc_c SongAppendLyricInfo_c::copySrcItem(const SongLyricSrc_c &binding)
{
    return binding.copyWith();
}

// ---------------------------------------------------------------- LyricEntity_c

LyricEntity_c LyricEntity_c::fromJson(const Json &map)
{
    using namespace JsonHelper;
    LyricEntity_c r;
    // The fallbacks in this function repeat the member defaults in the header: -1 for ids and
    // states, 0 for love and used. Change both together.
    r.lrcid = integer(map, "lrcid", -1);
    r.uid = integer(map, "uid", -1);
    r.copyright = integer(map, "copyright", -1);
    r.state = integer(map, "state", -1);
    r.access = integer(map, "access", -1);
    r.type = integer(map, "type", -1);
    r.from_action = integer(map, "from_action", -1);
    r.name = str(map, "name");
    r.artist = str(map, "artist");
    r.depict = str(map, "depict");
    r.love = integer(map, "love", 0);
    r.used = integer(map, "used", 0);
    r.infoAvailable = boolean(map, "infoAvailable");
    r.srcAvailable = boolean(map, "srcAvailable");
    r.islove = boolean(map, "islove");
    r.isused = boolean(map, "isused");
    r.src_hash = optStr(map, "src_hash");
    r.created_time = optInteger(map, "created_time");
    r.lasted_time = optInteger(map, "lasted_time");
    // The locator is a text holding JSON, not a nested object, which is how toJson_noSrc writes
    // it.
    if (auto info = optStr(map, "src_info"))
        r.src_info.oFromJsonStr(*info);
    auto src = map.find("src");
    // An absent, null, empty-text or empty-object "src" means no lyric and is not logged. Any
    // other value that is no object, a non-empty text included, makes the reader below throw.
    const bool emptySrc = src == map.end() || src->is_null()
        || (src->is_string() && src->get_ref<const std::string &>().empty()) || (src->is_object() && src->empty());
    if (!emptySrc) {
        try {
            r.src = LyricSrcEntity_c::fromJson(*src);
        } catch (const std::exception &e) {
            // A broken lyric costs just the lyric: the fields read above are kept and the record
            // is still returned.
            r.src = LyricSrcEntity_c();
            EntityLog::lyricStore().severe(
                MyLogItem(QStringLiteral("json['src'] 解析错误"), {EntityLog::what(e), JsonHelper::toText(*src)}));
        }
    }
    return r;
}

LyricEntity_c LyricEntity_c::fromJsonStr(const QString &text)
{
    return RecordJson::readObjectText<LyricEntity_c>(text, &LyricEntity_c::fromJson, [&text](const std::exception &e) {
        EntityLog::lyricStore().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::what(e), text}));
    });
}

Json LyricEntity_c::toJson_noSrc() const
{
    // Holds each field except src, so a record read back from this has its src_hash but an empty
    // lyric.
    Json j = Json::object();
    j["lrcid"] = lrcid;
    j["uid"] = uid;
    j["copyright"] = copyright;
    j["state"] = state;
    j["access"] = access;
    j["type"] = type;
    j["name"] = name;
    j["artist"] = artist;
    j["depict"] = depict;
    j["love"] = love;
    j["used"] = used;
    j["infoAvailable"] = infoAvailable;
    j["src_info"] = src_info.toString();
    j["src_hash"] = JsonHelper::orNull(src_hash);
    j["srcAvailable"] = srcAvailable;
    j["from_action"] = from_action;
    j["islove"] = islove;
    j["isused"] = isused;
    j["created_time"] = JsonHelper::orNull(created_time);
    j["lasted_time"] = JsonHelper::orNull(lasted_time);
    return j;
}

LyricSrcEntity_c LyricEntity_c::src_fromJsonStr(const std::optional<QString> &text)
{
    const auto onError = [&text](const std::exception &e) {
        EntityLog::lyricStore().severe(
            MyLogItem(QStringLiteral("json解析错误"), {EntityLog::what(e), text.value_or(QString())}));
    };
    // A missing text is reported like an unreadable one. The exception object merely carries the
    // message and is not thrown.
    if (!text) {
        onError(std::runtime_error("no text"));
        return {};
    }
    return RecordJson::readObjectText<LyricSrcEntity_c>(*text, &LyricSrcEntity_c::fromJson, onError);
}

QString LyricEntity_c::getLrcHash(const LyricSrcEntity_c &lyric)
{
    // The digest covers the UTF-8 bytes of the JSON text, so the same lines with the tags in
    // another order give another hash. MD5 has 16 bytes, hence 32 characters.
    return QString::fromLatin1(
        QCryptographicHash::hash(JsonHelper::dumpUtf8(lyric.toJson()), QCryptographicHash::Md5).toHex());
}

LyricEntity_c LyricEntity_c::copyWith() const
{
    LyricEntity_c c = *this;
    // The copy gets this value whatever the source held, so it compares unequal to a source with
    // another access.
    c.access = 200;
    return c;
}

bool LyricEntity_c::operator==(const LyricEntity_c &o) const
{
    // Written out by hand, unlike the defaulted comparison of lines and lyrics: a field added to
    // the struct has to be added here too.
    return lrcid == o.lrcid && uid == o.uid && copyright == o.copyright && state == o.state && access == o.access
        && type == o.type && from_action == o.from_action && name == o.name && artist == o.artist && depict == o.depict
        && love == o.love && used == o.used && infoAvailable == o.infoAvailable && src_info.equals(o.src_info)
        && src == o.src && src_hash == o.src_hash && srcAvailable == o.srcAvailable && islove == o.islove
        && isused == o.isused && created_time == o.created_time && lasted_time == o.lasted_time;
}

// ---------------------------------------------------------------- LyricSourceType_c

namespace {

// The code is independent of the enum's order: MyId is enum value 5 but has code 3.
struct SourceRow {
    LyricSourceType_e kind;
    const char16_t *name;
    int code;
};

// The rows must stay in enum order, because toName and toCacheCode use the enum value as an
// unchecked index. The codes are stored in cache rows, so renumbering them would make existing
// rows read as another kind.
constexpr std::array<SourceRow, 8> kSources {{
    {LyricSourceType_e::Inner, u"内置歌词", 1},
    {LyricSourceType_e::InnerCache, u"内置歌词 • 缓存", 7},
    {LyricSourceType_e::Out, u"外置歌词 lrc 文件", 2},
    {LyricSourceType_e::OutCache, u"外置歌词 • 缓存", 8},
    {LyricSourceType_e::Local, u"本地歌词", 4},
    {LyricSourceType_e::MyId, u"塔文云歌词", 3},
    {LyricSourceType_e::AutoMyId, u"自动匹配 • 云歌词", 5},
    {LyricSourceType_e::Disable, u"『禁用歌词』", 6},
}};

} // namespace

QString LyricSourceType_c::toName(std::optional<LyricSourceType_e> kind)
{
    if (!kind)
        return QStringLiteral("『无』");
    return QString::fromUtf16(kSources[size_t(*kind)].name);
}

std::optional<LyricSourceType_e> LyricSourceType_c::tryToCacheType(std::optional<LyricSourceType_e> kind)
{
    if (kind == LyricSourceType_e::Inner)
        return LyricSourceType_e::InnerCache;
    if (kind == LyricSourceType_e::Out)
        return LyricSourceType_e::OutCache;
    // An empty kind matches neither test and comes back empty. The cached forms also come back
    // unchanged, so applying this twice gives the same result as once.
    return kind;
}

int LyricSourceType_c::toCacheCode(LyricSourceType_e kind)
{
    // InnerCache and OutCache would give 7 and 8, which fromCacheCode refuses, so pass the kind as
    // it was before tryToCacheType.
    return kSources[size_t(kind)].code;
}

std::optional<LyricSourceType_e> LyricSourceType_c::fromCacheCode(qint64 code)
{
    // the cached forms are never written, so their codes name no kind
    if (code == 7 || code == 8)
        return std::nullopt;
    // The way back is not symmetric: Inner is stored as 1, and 1 reads back as InnerCache, while
    // Local is stored as 4 and stays Local. A code without a row, such as 9, gives none.
    for (const auto &r : kSources)
        if (r.code == code)
            return tryToCacheType(r.kind);
    return std::nullopt;
}
