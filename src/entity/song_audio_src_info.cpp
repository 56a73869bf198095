/*
 * Holds the details of one audio or video source of a song, with their JSON form, hash and
 * comparison, and picks one source from a list. Both info classes build on MySrcInfo_c: writing
 * takes the base object first and adds its own fields, hashing continues from the base hash, and
 * reading runs a callback through readInfoFresh() that refuses source types without such details.
 * The audio rules rest on one table of quality codes, which the picker compares; video sources are
 * compared by bitrate.
 */
#include "entity/song_audio_src_info.h"

#include "entity/info_reading.h"
#include "entity/record_json.h"
#include "quillon/util/logger.h"

#include <array>
#include <typeinfo>

// ---------------------------------------------------------------- quality

namespace {

struct QualityRow {
    MyAudioQuality_e q;
    int code;
    const char *name;
    const char16_t *viewName;
    const char *enumName;
};

// Rows must follow the order of the enumerators, since row() indexes the table by enum value. The
// codes must keep rising from Lower to Upper, because compareTo() and switchQualityIndex() order
// qualities by them.
constexpr std::array<QualityRow, 7> kQualities {{
    {MyAudioQuality_e::Undefined, 0, "undefined", u"未知", "Undefined"},
    {MyAudioQuality_e::Lower, 1, "lower", u"尽量低", "Lower"},
    {MyAudioQuality_e::Standard, 10, "standard", u"标准", "Standard"},
    {MyAudioQuality_e::HQ, 20, "hq", u"HQ", "HQ"},
    {MyAudioQuality_e::SQ, 30, "sq", u"SQ", "SQ"},
    {MyAudioQuality_e::Hifi, 40, "hires", u"HiRes", "Hifi"},
    {MyAudioQuality_e::Upper, 100, "upper", u"尽量高", "Upper"},
}};

const QualityRow &row(MyAudioQuality_e q)
{
    return kQualities[size_t(q)];
}


} // namespace

int MyAudioQuality_c::toCode(MyAudioQuality_e q)
{
    return row(q).code;
}

std::optional<MyAudioQuality_e> MyAudioQuality_c::toEnum(qint64 code)
{
    for (const auto &r : kQualities)
        if (r.code == code)
            return r.q;
    return std::nullopt;
}

QString MyAudioQuality_c::toName(MyAudioQuality_e q)
{
    return QString::fromLatin1(row(q).name);
}

QString MyAudioQuality_c::toViewName(MyAudioQuality_e q)
{
    return QString::fromUtf16(row(q).viewName);
}

QString MyAudioQuality_c::logName(MyAudioQuality_e q)
{
    return QStringLiteral("MyAudioQuality_e.") + QString::fromLatin1(row(q).enumName);
}

int MyAudioQuality_c::compareTo(MyAudioQuality_e a, MyAudioQuality_e b)
{
    return a == b ? 0 : toCode(a) - toCode(b);
}

MyAudioQuality_e MyAudioQuality_c::fromBitRate(double bitsPerSecond)
{
    // The limits below are in units of 1024 bits per second, so 1411200 bits per second counts as
    // about 1378 and is SQ, not Hifi. Exactly 320 is still HQ and exactly 128 still Standard.
    const double k = bitsPerSecond / 1024;
    if (k >= 1411)
        return MyAudioQuality_e::Hifi;
    if (k > 320)
        return MyAudioQuality_e::SQ;
    if (k > 128)
        return MyAudioQuality_e::HQ;
    return MyAudioQuality_e::Standard;
}

MyAudioQuality_e MyAudioQuality_c::getQuality_bySizeDur(qint64 bits, qint64 ms)
{
    // The size is in bits, so a caller with bytes must multiply by 8. The -1 that stands for an
    // unknown size or duration stops here, and so does a zero duration, which must not reach the
    // division. For 80000000 bits in 200000 ms the rate is 400000 bits per second, about 390
    // units, hence SQ.
    if (bits < 1 || ms < 1)
        return MyAudioQuality_e::Undefined;
    return fromBitRate(double(bits) / (double(ms) / 1000));
}

qsizetype MyAudioQuality_c::switchQualityIndex(MyAudioQuality_e quality, const QList<MyAudioQuality_e> &qualities)
{
    if (qualities.isEmpty())
        return -1;
    // Undefined, Lower and Upper skip the exact match, even when the list holds one, and are
    // settled by the loop: Undefined keeps the first entry, the others seek the lowest or highest
    // code.
    const bool measured = quality != MyAudioQuality_e::Undefined && quality != MyAudioQuality_e::Lower
        && quality != MyAudioQuality_e::Upper;
    if (measured) {
        const qsizetype exact = qualities.indexOf(quality);
        if (exact >= 0)
            return exact;
    }
    qsizetype pick = 0;
    for (qsizetype i = 1; i < qualities.size(); ++i) {
        const int c = toCode(qualities[i]);
        switch (quality) {
        case MyAudioQuality_e::Undefined:
            break;
        case MyAudioQuality_e::Lower:
            if (c < toCode(qualities[pick]))
                pick = i;
            break;
        case MyAudioQuality_e::Upper:
            if (c > toCode(qualities[pick]))
                pick = i;
            break;
        default:
            // Each later entry above the wanted quality replaces the pick, so the last one wins
            // and the order of the list matters. For HQ, {Hifi, SQ, Standard} gives index 1, the
            // SQ entry. With nothing higher after the first entry, index 0 stays.
            if (c > toCode(quality))
                pick = i;
            break;
        }
    }
    return pick;
}

std::optional<SongAudioSrc_c> MyAudioQuality_c::switchQuality(
    MyAudioQuality_e quality, const QList<SongAudioSrc_c> &list)
{
    QList<MyAudioQuality_e> qualities;
    qualities.reserve(list.size());
    for (const auto &s : list)
        qualities.push_back(s.info->quality);
    const qsizetype i = switchQualityIndex(quality, qualities);
    if (i < 0)
        return std::nullopt;
    return list[i];
}

std::optional<SongVideoSrc_c> MyVideoQuality_c::switchQuality(const QList<SongVideoSrc_c> &list)
{
    if (list.isEmpty())
        return std::nullopt;
    qsizetype pick = 0;
    // A missing bitrate counts as 0, so a known positive one beats it. On a tie, or with no
    // bitrate at all, the earlier entry stays.
    for (qsizetype i = 1; i < list.size(); ++i)
        if (list[i].info->bitrate.value_or(0) > list[pick].info->bitrate.value_or(0))
            pick = i;
    return list[pick];
}

// ---------------------------------------------------------------- audio info

namespace {

void putOpt(Json &j, const char *key, const std::optional<QString> &v)
{
    if (v)
        j[key] = *v;
}

// Reads "addInfos" as far as it goes: a list, or JSON text of a list, of texts.
void readAddInfos(const Json &value, QStringList &out)
{
    out.clear();
    try {
        Json list = value;
        if (value.is_string()) {
            list = JsonHelper::parse(value.get<QString>());
            if (!list.is_array())
                throw std::runtime_error("addInfos is not a list");
        } else if (!value.is_array()) {
            // A value that is neither list nor text, null included, counts as an empty list and is
            // not logged, whereas a text that decodes to something else throws above and is
            // logged.
            list = Json::array();
        }
        // An element that is not a text throws and ends the loop, so ["a", 5, "b"] leaves only a.
        for (const auto &e : list)
            out.push_back(e.get<QString>());
    } catch (const std::exception &e) {
        EntityLog::playlistStore().severe(
            MyLogItem(QStringLiteral("json['addInfos']解析失败"), {EntityLog::what(e), JsonHelper::toText(value)}));
    }
}

} // namespace

SongAudioSrcInfo_c::SongAudioSrcInfo_c(MySrcType_e type, qint64 size, qint64 duration, MyAudioQuality_e quality,
    std::optional<QString> fileName, std::optional<QString> appInfo1, std::optional<QString> hash_md5,
    std::optional<QString> hash_sha1)
    : MySrcInfo_c(type)
    , size(size)
    , duration(duration)
    , quality(quality)
    , appInfo1(std::move(appInfo1))
    , fileName(std::move(fileName))
    , hash_md5(std::move(hash_md5))
    , hash_sha1(std::move(hash_sha1))
{
}

// Decides for audio and video infos alike which source types can be read: a new type that has such
// details must be added here, or both oFromJson() callbacks refuse it.
bool SongAudioSrcInfo_c::carriesInfo(MySrcType_e type)
{
    switch (type) {
    case MySrcType_e::Bili:
    case MySrcType_e::UrlLink:
    case MySrcType_e::AliDrive:
    case MySrcType_e::BaiduPan:
    case MySrcType_e::Webdav:
    case MySrcType_e::MyId:
    case MySrcType_e::Local:
        return true;
    default:
        return false;
    }
}

Json SongAudioSrcInfo_c::toJson() const
{
    Json j = MySrcInfo_c::toJson();
    // An empty base object stays empty, so no record appears that has these fields but lacks the
    // base's part. fieldsJson() has no such test and adds them regardless.
    if (!j.empty())
        appendOwn(j);
    return j;
}

Json SongAudioSrcInfo_c::fieldsJson() const
{
    Json j = MySrcInfo_c::fieldsJson();
    appendOwn(j);
    return j;
}

void SongAudioSrcInfo_c::appendOwn(Json &j) const
{
    j.get_ref<Json::object_t &>().reserve(9); // no copies of the members as it grows
    j["size"] = size;
    j["duration"] = duration;
    j["quality"] = MyAudioQuality_c::toCode(quality);
    // Written as JSON text inside the JSON: the entries a and b become the one string ["a","b"].
    // readAddInfos() decodes that form and also takes a plain list.
    j["addInfos"] = JsonHelper::dumpString(Json(addInfos));
    putOpt(j, "fileName", fileName);
    putOpt(j, "appInfo1", appInfo1);
    putOpt(j, "hash_md5", hash_md5);
    putOpt(j, "hash_sha1", hash_sha1);
}

bool SongAudioSrcInfo_c::oFromJson(const Json &map)
{
    return readInfoFresh(*this, map, [&map](SongAudioSrcInfo_c &r) {
        if (!carriesInfo(r.type))
            return false;
        r.size = JsonHelper::integer(map, "size", -1);
        r.duration = JsonHelper::integer(map, "duration", -1);
        // A missing quality takes code 0 and a code outside the table falls back likewise, so both
        // read as Undefined.
        r.quality
            = MyAudioQuality_c::toEnum(JsonHelper::integer(map, "quality", 0)).value_or(MyAudioQuality_e::Undefined);
        r.appInfo1 = JsonHelper::optStr(map, "appInfo1");
        r.fileName = JsonHelper::optStr(map, "fileName");
        r.hash_md5 = JsonHelper::optStr(map, "hash_md5");
        r.hash_sha1 = JsonHelper::optStr(map, "hash_sha1");
        if (auto it = map.find("addInfos"); it != map.end())
            readAddInfos(*it, r.addInfos);
        return true;
    });
}

qint64 SongAudioSrcInfo_c::hashCode() const
{
    qint64 h = MySrcInfo_c::hashCode();
    // The fields are those that sameFields() compares, so equal infos hash alike; a new field
    // belongs in both. appInfo1 and fileName add a step even when absent, while an absent hash_md5
    // or hash_sha1 adds none.
    h = MyHash::add(h, MyHash::optional(appInfo1, MyHash::text));
    h = MyHash::add(h, MyHash::integer(size));
    h = MyHash::add(h, MyHash::integer(duration));
    h = MyHash::add(h, MyHash::integer(MyAudioQuality_c::toCode(quality)));
    h = MyHash::add(h, MyHash::optional(fileName, MyHash::text));
    if (hash_md5)
        h = MyHash::add(h, MyHash::text(*hash_md5));
    if (hash_sha1)
        h = MyHash::add(h, MyHash::text(*hash_sha1));
    for (const auto &a : addInfos)
        h = MyHash::add(h, MyHash::text(a));
    return h;
}

bool SongAudioSrcInfo_c::sameFields(const MySrcInfo_c &other) const
{
    // The exact class is required, so an info of a derived class is unequal even with the same
    // values, and the cast below is valid.
    if (typeid(other) != typeid(SongAudioSrcInfo_c))
        return false;
    const auto &o = static_cast<const SongAudioSrcInfo_c &>(other);
    return type == o.type && size == o.size && duration == o.duration && quality == o.quality
        && appInfo1 == o.appInfo1 && fileName == o.fileName && hash_md5 == o.hash_md5 && hash_sha1 == o.hash_sha1
        && addInfos == o.addInfos;
}

bool SongAudioSrcInfo_c::hasHash() const
{
    return (hash_md5 && !hash_md5->isEmpty()) || (hash_sha1 && !hash_sha1->isEmpty());
}

bool SongAudioSrcInfo_c::setAddInfoItem(const QString &text)
{
    // Touches the first entry alone, the one firstAddInfo() gives; later entries stay as they are.
    if (addInfos.isEmpty())
        addInfos.push_back(text);
    else
        addInfos[0] = text;
    return true;
}

std::optional<QString> SongAudioSrcInfo_c::firstAddInfo() const
{
    if (addInfos.isEmpty())
        return std::nullopt;
    return addInfos.first();
}

QList<SongAudioSrc_c> SongAudioSrcInfo_c::copySrcList(const QList<SongAudioSrc_c> &list)
{
    QList<SongAudioSrc_c> out;
    out.reserve(list.size());
    for (const auto &s : list)
        out.push_back(s.copyWith());
    return out;
}

// ---------------------------------------------------------------- video info

Json SongVideoSrcInfo_c::toJson() const
{
    Json j = MySrcInfo_c::toJson();
    if (!j.empty())
        appendOwn(j);
    return j;
}

Json SongVideoSrcInfo_c::fieldsJson() const
{
    Json j = MySrcInfo_c::fieldsJson();
    appendOwn(j);
    return j;
}

void SongVideoSrcInfo_c::appendOwn(Json &j) const
{
    // Missing values are written as null, so all seven keys are present whatever is known, unlike
    // the optional texts of an audio info, whose keys are left out.
    j["size"] = JsonHelper::orNull(size);
    j["duration"] = JsonHelper::orNull(duration);
    j["bitrate"] = JsonHelper::orNull(bitrate);
    j["height"] = JsonHelper::orNull(height);
    j["width"] = JsonHelper::orNull(width);
    j["fps"] = JsonHelper::orNull(fps);
    j["add_biliPage"] = JsonHelper::orNull(add_biliPage);
}

bool SongVideoSrcInfo_c::oFromJson(const Json &map)
{
    return readInfoFresh(*this, map, [&map](SongVideoSrcInfo_c &r) {
        if (!SongAudioSrcInfo_c::carriesInfo(r.type))
            return false;
        r.size = JsonHelper::optInteger(map, "size");
        r.duration = JsonHelper::optInteger(map, "duration");
        r.bitrate = JsonHelper::optReal(map, "bitrate");
        r.height = JsonHelper::optReal(map, "height");
        r.width = JsonHelper::optReal(map, "width");
        r.fps = JsonHelper::optReal(map, "fps");
        r.add_biliPage = JsonHelper::optInteger(map, "add_biliPage");
        return true;
    });
}

qint64 SongVideoSrcInfo_c::hashCode() const
{
    qint64 h = MySrcInfo_c::hashCode();
    // Each optional adds a step whether set or not, so the number of steps is fixed.
    h = MyHash::add(h, MyHash::optional(size, MyHash::integer));
    h = MyHash::add(h, MyHash::optional(duration, MyHash::integer));
    h = MyHash::add(h, MyHash::optional(bitrate, MyHash::real));
    h = MyHash::add(h, MyHash::optional(height, MyHash::real));
    h = MyHash::add(h, MyHash::optional(width, MyHash::real));
    h = MyHash::add(h, MyHash::optional(fps, MyHash::real));
    h = MyHash::add(h, MyHash::optional(add_biliPage, MyHash::integer));
    return h;
}

bool SongVideoSrcInfo_c::sameFields(const MySrcInfo_c &other) const
{
    // An audio info is unequal here even if the shared fields agree, because the class itself is
    // compared first.
    if (typeid(other) != typeid(SongVideoSrcInfo_c))
        return false;
    const auto &o = static_cast<const SongVideoSrcInfo_c &>(other);
    return type == o.type && size == o.size && duration == o.duration && sameReal(bitrate, o.bitrate)
        && sameReal(height, o.height) && sameReal(width, o.width) && sameReal(fps, o.fps)
        && add_biliPage == o.add_biliPage;
}

QList<SongVideoSrc_c> SongVideoSrcInfo_c::copySrcList(const QList<SongVideoSrc_c> &list)
{
    QList<SongVideoSrc_c> out;
    out.reserve(list.size());
    for (const auto &s : list)
        out.push_back(s.copyWith());
    return out;
}
