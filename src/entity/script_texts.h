#pragma once

#include "entity/script_entity.h"

#include <QList>
#include <QString>

// The values of a trigger's or work's data as the runtime and the texts read them:
// a whole number (50 or 50.0) where an integer belongs, any number for the speed.
namespace ScriptData {
std::optional<qint64> integral(const Json &data, const char *key);
std::optional<double> number(const Json &data, const char *key);
std::optional<QString> text(const Json &data, const char *key);
// A "seek" time in milliseconds, held to 0 .. 24 h: a task may come from someone else's list.
constexpr qint64 maxSeekMs = 24LL * 3600 * 1000;
std::optional<qint64> seekMs(const Json &data);
// A text a work shows or sends (a snack bar, the desktop lyric), cut to a line's worth.
constexpr qsizetype maxTextChars = 1000;
std::optional<QString> shownText(const Json &data, const char *key);
} // namespace ScriptData

// The names and descriptions of the trigger and work kinds, and what a task kind offers.
namespace ScriptTexts {
QString conditionName(ScriptConditionType_e kind, ScriptType_e task, const Json &data = Json::object());
QString conditionDepict(ScriptConditionType_e kind, const Json &data = Json::object());
QString workName(ScriptWorkType_e kind, const Json &data = Json::object());
QString workDepict(ScriptWorkType_e kind, const Json &data = Json::object());
QString conditionListName(const ScriptItem_c &item); // "A, B"
QString workListName(const ScriptItem_c &item);
QList<ScriptConditionType_e> enableConditions(ScriptType_e task);
QList<ScriptWorkType_e> enableWorks(ScriptType_e task);
QString playModeName(qint64 code); // 1, 2, 3; empty for another
// speed in its shortest decimal form with at least one decimal: 1.0, 1.25
QString speedText(double v);
} // namespace ScriptTexts
