#pragma once

#include "entity/barrage_msg.h"

// What the stores send to the desktop lyric process; its store installs it.
class IBarragePort {
public:
    virtual ~IBarragePort() = default;
    // Writes the message to the process when it is connected, else drops it.
    virtual void outData(BarrageMsg_c message, bool isMust = false) = 0;
    // The playing song's caption, when the desktop lyric shows its desktop line.
    virtual void sendDesktopAppendInfo() = 0;
};
