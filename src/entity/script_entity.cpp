/*
 * Turns the automated tasks of a song or playlist into JSON and back. Reading goes from the text
 * to the entity, then to each task, then to its triggers and works, and type codes become
 * enumerators through three constant tables that also serve writing and log names. Errors are
 * caught at each list: a bad entry ends its own list, what came before it is kept, and the error
 * is logged. Writing walks the same levels and puts the codes back.
 */
#include "entity/script_entity.h"

#include "entity/record_json.h"
#include "quillon/util/logger.h"

#include <array>

namespace {

template<typename E> struct CodeRow {
    E value;
    int code;
    const char *name;
};

// Rows must stand in the order of the enumerators, because toCode() and printed() index the table
// with the enum value, while byCode() searches by code. The codes are the form kept in JSON, so
// changing one changes how existing tasks are read.
constexpr std::array<CodeRow<ScriptType_e>, 4> kTypes {{
    {ScriptType_e::Undefined, 1, "Undefined"},
    {ScriptType_e::Song, 30, "Song"},
    {ScriptType_e::Playlist, 20, "Playlist"},
    {ScriptType_e::App, 10, "App"},
}};

// The row order follows the enum, not the codes: Dispose has code 110 but comes last, after
// UnlockScreen with 121.
constexpr std::array<CodeRow<ScriptConditionType_e>, 9> kConditions {{
    {ScriptConditionType_e::Undefined, 1, "Undefined"},
    {ScriptConditionType_e::StartPlay, 100, "StartPlay"},
    {ScriptConditionType_e::EveryPlay, 101, "EveryPlay"},
    {ScriptConditionType_e::Pause, 102, "Pause"},
    {ScriptConditionType_e::Seek, 103, "Seek"},
    {ScriptConditionType_e::Init, 111, "Init"},
    {ScriptConditionType_e::LockScreen, 120, "LockScreen"},
    {ScriptConditionType_e::UnlockScreen, 121, "UnlockScreen"},
    {ScriptConditionType_e::Dispose, 110, "Dispose"},
}};

// Codes are unique within one table only: 100 is Play here and StartPlay among the conditions, so
// a code must be looked up in the table of its own kind.
constexpr std::array<CodeRow<ScriptWorkType_e>, 16> kWorks {{
    {ScriptWorkType_e::Undefined, 1, "Undefined"},
    {ScriptWorkType_e::Play, 100, "Play"},
    {ScriptWorkType_e::Pause, 101, "Pause"},
    {ScriptWorkType_e::Seek, 102, "Seek"},
    {ScriptWorkType_e::NextSong, 110, "NextSong"},
    {ScriptWorkType_e::PrevSong, 111, "PrevSong"},
    {ScriptWorkType_e::ThemeLight, 120, "ThemeLight"},
    {ScriptWorkType_e::ThemeNight, 121, "ThemeNight"},
    {ScriptWorkType_e::ThemeShift, 122, "ThemeShift"},
    {ScriptWorkType_e::SendAppNotify, 130, "SendAppNotify"},
    {ScriptWorkType_e::SendOverlayLyric, 131, "SendOverlayLyric"},
    {ScriptWorkType_e::PlayLoopModel, 140, "PlayLoopModel"},
    {ScriptWorkType_e::SetVolume, 141, "SetVolume"},
    {ScriptWorkType_e::SetSpeed, 142, "SetSpeed"},
    {ScriptWorkType_e::ExitApp, 150, "ExitApp"},
    {ScriptWorkType_e::HideApp, 151, "HideApp"},
}};

// The code stays 64-bit, so a huge stored number cannot narrow into a known one. In kConditions
// 120 gives LockScreen and 999 gives Undefined.
template<typename E, size_t N> E byCode(const std::array<CodeRow<E>, N> &rows, qint64 code)
{
    for (const auto &r : rows)
        if (r.code == code)
            return r.value;
    return E::Undefined;
}

template<typename E, size_t N> QString printed(const std::array<CodeRow<E>, N> &rows, E v, const char *className)
{
    return QString::fromLatin1(className) + u'.' + QString::fromLatin1(rows[size_t(v)].name);
}

// "type" of a task, trigger or work: an integer or absent.
qint64 typeCode(const Json &map)
{
    // 1 is the code of Undefined in all three tables, so one default serves tasks, triggers and
    // works.
    return JsonHelper::optInteger(map, "type").value_or(1);
}

void requireObject(const Json &j)
{
    if (!j.is_object())
        throw Json::type_error::create(302, std::string("must be an object, but is ") + j.type_name(), &j);
}

Json dataOf(const Json &map)
{
    auto it = map.find("data");
    // Missing and null data both become an empty object, so the data of an entry that was read is
    // an object; another kind throws and ends the caller's list.
    if (it == map.end() || it->is_null())
        return Json::object();
    requireObject(*it);
    return *it;
}

// Reads one list of a task as far as it goes; an error ends the list and is logged.
template<typename T, typename ReadOne>
QList<T> readList(const Json &map, const char *key, const char *prefix, ReadOne readOne)
{
    QList<T> out;
    auto it = map.find(key);
    if (it == map.end())
        return out;
    try {
        if (!it->is_array())
            throw Json::type_error::create(302, std::string(key) + " must be a list, but is " + it->type_name(), &*it);
        for (const auto &e : *it) {
            requireObject(e);
            // An entry joins the list only once it is read completely. With three entries and a
            // text as the second one's "type", the result holds the first alone.
            out.push_back(readOne(e));
        }
    } catch (const std::exception &e) {
        EntityLog::scriptStore().severe(
            MyLogItem(QString::fromUtf8(prefix), {EntityLog::what(e), JsonHelper::toText(*it)}));
    }
    return out;
}

Json typedEntry(int code, const Json &data)
{
    Json j = Json::object();
    j["type"] = code;
    j["data"] = data;
    return j;
}

} // namespace

int ScriptCodes::toCode(ScriptType_e v)
{
    return kTypes[size_t(v)].code;
}
int ScriptCodes::toCode(ScriptConditionType_e v)
{
    return kConditions[size_t(v)].code;
}
int ScriptCodes::toCode(ScriptWorkType_e v)
{
    return kWorks[size_t(v)].code;
}
ScriptType_e ScriptCodes::scriptType(qint64 code)
{
    return byCode(kTypes, code);
}
ScriptConditionType_e ScriptCodes::conditionType(qint64 code)
{
    return byCode(kConditions, code);
}
ScriptWorkType_e ScriptCodes::workType(qint64 code)
{
    return byCode(kWorks, code);
}
QString ScriptCodes::logName(ScriptType_e v)
{
    return printed(kTypes, v, "ScriptType_e");
}
QString ScriptCodes::logName(ScriptConditionType_e v)
{
    return printed(kConditions, v, "ScriptConditionType_e");
}
QString ScriptCodes::logName(ScriptWorkType_e v)
{
    return printed(kWorks, v, "ScriptWorkType_e");
}

Json ScriptCondition_c::toJson() const
{
    return typedEntry(ScriptCodes::toCode(type), data);
}

Json ScriptWork_c::toJson() const
{
    return typedEntry(ScriptCodes::toCode(type), data);
}

ScriptItem_c ScriptItem_c::fromJson(const Json &map)
{
    ScriptItem_c item;
    // Read outside readList(), so a non-integer task type throws to the caller;
    // ScriptEntity_c::fromJson() then keeps the tasks before this one.
    item.type = ScriptCodes::scriptType(typeCode(map));
    item.conditionlist
        = readList<ScriptCondition_c>(map, "conditionlist", "json['conditionlist'] 解析错误", [](const Json &e) {
              ScriptCondition_c c;
              c.type = ScriptCodes::conditionType(typeCode(e));
              c.data = dataOf(e);
              return c;
          });
    item.worklist = readList<ScriptWork_c>(map, "worklist", "json['worklist'] 解析错误", [](const Json &e) {
        ScriptWork_c w;
        w.type = ScriptCodes::workType(typeCode(e));
        w.data = dataOf(e);
        return w;
    });
    return item;
}

Json ScriptItem_c::toJson() const
{
    Json j = Json::object();
    j["type"] = ScriptCodes::toCode(type);
    Json conditions = Json::array();
    for (const auto &c : conditionlist)
        conditions.push_back(c.toJson());
    j["conditionlist"] = std::move(conditions);
    Json works = Json::array();
    for (const auto &w : worklist)
        works.push_back(w.toJson());
    j["worklist"] = std::move(works);
    return j;
}

ScriptEntity_c ScriptEntity_c::fromJson(const Json &map)
{
    ScriptEntity_c r;
    auto it = map.find("list");
    if (it == map.end() || it->is_null())
        return r;
    // Set before the array check, so a "list" of the wrong kind leaves an empty list rather than
    // none, and toJsonOrNull() then gives an object instead of null.
    r.list.emplace();
    try {
        if (!it->is_array())
            throw Json::type_error::create(302, std::string("list must be a list, but is ") + it->type_name(), &*it);
        for (const auto &e : *it) {
            requireObject(e);
            r.list->push_back(ScriptItem_c::fromJson(e));
        }
    } catch (const std::exception &e) {
        EntityLog::scriptStore().severe(
            MyLogItem(QStringLiteral("json['list'] 解析错误"), {EntityLog::what(e), JsonHelper::toText(*it)}));
    }
    return r;
}

ScriptEntity_c ScriptEntity_c::fromJsonStr(const QString &text)
{
    return RecordJson::readObjectText<ScriptEntity_c>(
        text, &ScriptEntity_c::fromJson, [&text](const std::exception &e) {
            EntityLog::scriptStore().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::what(e), text}));
        });
}

Json ScriptEntity_c::toJson() const
{
    Json items = Json::array();
    // An absent list is written as an empty array. Reading that back gives an empty list, which
    // operator== tells apart from none.
    for (const auto &item : list.value_or(QList<ScriptItem_c>()))
        items.push_back(item.toJson());
    Json j = Json::object();
    j["list"] = std::move(items);
    return j;
}

Json ScriptEntity_c::toJsonOrNull() const
{
    return list ? toJson() : Json(nullptr);
}

ScriptEntity_c ScriptEntity_c::copyWith(std::optional<QList<ScriptItem_c>> newList) const
{
    ScriptEntity_c c;
    // No argument keeps the present list, so this cannot remove it; passing an empty list leaves
    // an entity that has a list but no tasks.
    c.list = newList ? std::move(newList) : list;
    return c;
}
