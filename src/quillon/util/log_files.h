#pragma once

#include <functional>

// Lets a caller change the log files while no record is being written to them.
class MyLogFiles {
public:
    // Runs fn on the writer's thread with both files closed, after every record logged
    // before the call is in them; blocks until it has run. Call it off the UI thread.
    // fn must not wait for the logger. Without a running writer, fn runs here.
    static void hold(const std::function<void()> &fn);
};
