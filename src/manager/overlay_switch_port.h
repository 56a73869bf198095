#pragma once

#include <qcoro/qcorotask.h>

// Switching the desktop lyric on and off, for parts below the store that need it
// (automated tasks). The application root installs the controller.
class IOverlaySwitchPort {
public:
    virtual ~IOverlaySwitchPort() = default;
    virtual bool isShow() = 0;
    virtual QCoro::Task<> show() = 0;
    virtual QCoro::Task<> close() = 0;

    // The installed port, or nullptr while none is.
    static IOverlaySwitchPort *get() { return s_port; }
    // The caller keeps ownership; nullptr removes it.
    static void install(IOverlaySwitchPort *port) { s_port = port; }

private:
    static inline IOverlaySwitchPort *s_port = nullptr;
};
