/*
 * Translates playlist settings between enum values, stored number codes and display text, and
 * turns the remembered scroll places into JSON text and back. Reading is stricter than writing: an
 * unknown code or text that is not a JSON object gives none, leaving the fallback to the caller.
 * Within a valid object, a bad entry is dropped alone and the others are kept.
 */
#include "store/playlists/playlist_models.h"

#include "entity/record_json.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"

// The numbers are the stored form, so they must stay in step with toEnum. A value outside the
// three enumerators falls through the switch and is written as 1, the code of Auto.
int MyAbilityState_c::toCode(MyAbilityState_e s)
{
    switch (s) {
    case MyAbilityState_e::Auto:
        return 1;
    case MyAbilityState_e::Enable:
        return 2;
    case MyAbilityState_e::Disable:
        return 3;
    }
    return 1;
}

std::optional<MyAbilityState_e> MyAbilityState_c::toEnum(qint64 code)
{
    switch (code) {
    case 1:
        return MyAbilityState_e::Auto;
    case 2:
        return MyAbilityState_e::Enable;
    case 3:
        return MyAbilityState_e::Disable;
    default:
        return std::nullopt;
    }
}

QString MyAbilityState_c::toName(MyAbilityState_e s)
{
    switch (s) {
    case MyAbilityState_e::Auto:
        return QStringLiteral("自动");
    case MyAbilityState_e::Enable:
        return QStringLiteral("开启");
    case MyAbilityState_e::Disable:
        return QStringLiteral("关闭");
    }
    return {};
}

int SonglistAutoScrollType_c::toCode(SonglistAutoScrollType_e t)
{
    return t == SonglistAutoScrollType_e::None ? 1 : 3;
}

std::optional<SonglistAutoScrollType_e> SonglistAutoScrollType_c::toEnum(qint64 code)
{
    if (code == 1)
        return SonglistAutoScrollType_e::None;
    // Both 2 and 3 are read as Songsid, but toCode writes 3, so a stored 2 turns into 3 once the
    // value is saved again.
    if (code == 2 || code == 3)
        return SonglistAutoScrollType_e::Songsid;
    return std::nullopt;
}

QString SonglistAutoScrollType_c::toName(SonglistAutoScrollType_e t)
{
    return t == SonglistAutoScrollType_e::None ? QStringLiteral("不记录") : QStringLiteral("最后播放的歌曲");
}

QString SonglistAutoScrollType_c::toExplain(SonglistAutoScrollType_e t)
{
    if (t == SonglistAutoScrollType_e::None)
        return {};
    return QStringLiteral("• 记录每个歌单最后播放歌曲和播放进度，下一次进入歌单时，将会弹出提示。\n"
                          "• 并且点击歌曲列表左上角的 播放按钮 时，将会播放这首歌曲。\n"
                          "• 开启会小幅增加性能负担");
}

Json SonglistItemScrollPostion_c::toJson() const
{
    Json j = Json::object();
    j["sid"] = sid;
    j["current"] = current;
    return j;
}

SonglistItemScrollPostion_c SonglistItemScrollPostion_c::fromJson(const Json &j)
{
    SonglistItemScrollPostion_c p;
    // The fallbacks are -1 for the song and 0 for the position.
    p.sid = JsonHelper::integer(j, "sid", -1);
    p.current = JsonHelper::integer(j, "current", 0);
    return p;
}

std::optional<QMap<QString, SonglistItemScrollPostion_c>> SonglistScrollPlaces::fromText(const QString &text)
{
    const std::optional<Json> j = JsonHelper::tryParse(text);
    // An empty object passes and gives an empty map, which differs from none. Only the first 200
    // characters are logged, as the text grows with the number of lists.
    if (!j || !j->is_object()) {
        EntityLog::playlistStore().warning(MyLogItem(QStringLiteral("songlistScrollPostion"),
                                                     {QStringLiteral("not a JSON object"), text.left(200)}));
        return std::nullopt;
    }
    QMap<QString, SonglistItemScrollPostion_c> places;
    for (auto it = j->begin(); it != j->end(); ++it) {
        const QString pid = QString::fromStdString(it.key());
        const Json &v = it.value();
        if (v.is_object()) {
            try {
                places.insert(pid, SonglistItemScrollPostion_c::fromJson(v));
            } catch (const std::exception &) {
                // a place whose fields are of the wrong type is left out
            }
        } else if (v.is_number_integer()) {
            // the older form: the sid alone
            places.insert(pid, SonglistItemScrollPostion_c{v.get<qint64>(), 0});
        }
    }
    return places;
}

QString SonglistScrollPlaces::toText(const QMap<QString, SonglistItemScrollPostion_c> &places)
{
    // The explicit object lets an empty map be read back by fromText, which rejects null. Entries
    // are written in the object form, so the bare-number form disappears with the next save.
    Json j = Json::object();
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        j[JsonHelper::toStd(it.key())] = it.value().toJson();
    return JsonHelper::dump(j);
}
