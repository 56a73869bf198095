#pragma once

#include "quillon/util/json.h"

#include <QList>
#include <QString>
#include <optional>

// The kind of owner a task was made for.
enum class ScriptType_e { Undefined, Song, Playlist, App };
// What fires a task.
enum class ScriptConditionType_e {
    Undefined,
    StartPlay,
    EveryPlay,
    Pause,
    Seek,
    Init,
    LockScreen,
    UnlockScreen,
    Dispose
};
// What a task does.
enum class ScriptWorkType_e {
    Undefined,
    Play,
    Pause,
    Seek,
    NextSong,
    PrevSong,
    ThemeLight,
    ThemeNight,
    ThemeShift,
    SendAppNotify,
    SendOverlayLyric,
    PlayLoopModel,
    SetVolume,
    SetSpeed,
    ExitApp,
    HideApp,
};

// Stored codes and printed names of the three enumerations; an unknown code reads as Undefined.
namespace ScriptCodes {
int toCode(ScriptType_e v);
int toCode(ScriptConditionType_e v);
int toCode(ScriptWorkType_e v);
ScriptType_e scriptType(qint64 code);
ScriptConditionType_e conditionType(qint64 code);
ScriptWorkType_e workType(qint64 code);
QString logName(ScriptType_e v); // "ScriptType_e.Song"
QString logName(ScriptConditionType_e v); // "ScriptConditionType_e.Seek"
QString logName(ScriptWorkType_e v); // "ScriptWorkType_e.SetSpeed"
} // namespace ScriptCodes

// The id of the listener a bound trigger registered. It belongs to one bound trigger:
// copies start without one.
class ScriptListenerId {
public:
    ScriptListenerId() = default;
    ScriptListenerId(const ScriptListenerId &) { }
    ScriptListenerId &operator=(const ScriptListenerId &) { return *this; }
    std::optional<int> value;
};

struct ScriptCondition_c {
    ScriptConditionType_e type = ScriptConditionType_e::Undefined;
    Json data = Json::object();
    ScriptListenerId listenerId; // not written, not copied

    Json toJson() const;
    static QList<ScriptCondition_c> copyList(const QList<ScriptCondition_c> &list) { return list; }
    bool operator==(const ScriptCondition_c &o) const { return type == o.type && data == o.data; }
};

struct ScriptWork_c {
    ScriptWorkType_e type = ScriptWorkType_e::Undefined;
    Json data = Json::object();

    Json toJson() const;
    static QList<ScriptWork_c> copyList(const QList<ScriptWork_c> &list) { return list; }
    bool operator==(const ScriptWork_c &) const = default;
};

// One task: triggers that must all fire, then works that run.
struct ScriptItem_c {
    ScriptType_e type = ScriptType_e::Undefined;
    QList<ScriptCondition_c> conditionlist;
    QList<ScriptWork_c> worklist;

    static ScriptItem_c fromJson(const Json &map); // a non-integer "type" throws
    Json toJson() const;
    static QList<ScriptItem_c> copyList(const QList<ScriptItem_c> &list) { return list; }
    bool operator==(const ScriptItem_c &) const = default;
};

// The automated tasks of a song or playlist; no list means no tasks.
struct ScriptEntity_c {
    std::optional<QList<ScriptItem_c>> list;

    static ScriptEntity_c fromJson(const Json &map); // never throws; logs what it cannot read
    static ScriptEntity_c fromJsonStr(const QString &text);
    Json toJson() const; // {"list": [...]}
    Json toJsonOrNull() const; // null without a list
    ScriptEntity_c copyWith(std::optional<QList<ScriptItem_c>> newList = std::nullopt) const;
    bool operator==(const ScriptEntity_c &) const = default;
};
