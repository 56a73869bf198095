#pragma once

#include "quillon/util/json.h"

#include <QString>

// A message to the desktop lyric process: a command code and its argument.
struct BarrageMsg_c {
    // Playback runs (true) or is paused (false).
    static constexpr qint64 cmdPlaying = 1006;

    qint64 cmd = -1;
    Json content; // null when the command takes none

    // {"cmd", "content"}
    Json toJson() const;
    QString toJsonStr() const { return JsonHelper::dump(toJson()); }
};
