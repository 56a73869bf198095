#pragma once

#include "manager/clocking.h"

// The playlist store's stop-after-this-song flag as the sleep timer sees it.
struct FakeClockingQueue : IClockingQueuePort {
    bool flag = false;
    bool stopAfterCurrentSong() const override { return flag; }
    void setStopAfterCurrentSong(bool v) override { flag = v; }
};
