#pragma once

#include <QString>

#include <functional>

class MyRoute_c;
class QQuickWindow;

// Saves a picture of a window once its page stack has settled: for people to look
// at a page (scripts/shot), never for tests.
class WvnScreenshot {
public:
    // Opens `route` on `navigator`, waits until the stack is still, saves the window as
    // PNG and ends the process (exit code 0 when saved).
    // `sheet`, when given, runs once the route is open (a sheet over the page).
    static void takeAndQuit(QQuickWindow *window, MyRoute_c *navigator, const QString &route, const QString &path,
                            const std::function<void()> &sheet = {});
};
