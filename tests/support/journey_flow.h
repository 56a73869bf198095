#pragma once
// The ways through the program that every journey takes: tapping until a page answers,
// back to the tabs page, the drawer, the settings. A journey's test class holds its driver
// through this base.

#include "support/journey_driver.h"

#include <functional>

// Each step of a journey is one test function: STEP() skips it when a step before it
// failed; CHECK_WHY fails it with a screenshot and what the window showed.
#define STEP()                                                                                                         \
    if (!go())                                                                                                         \
        QSKIP("an earlier step failed");
#define CHECK_WHY(cond)                                                                                                \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            done(QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral("-failed"));                     \
            QFAIL(qPrintable(QStringLiteral(#cond) + QStringLiteral("\n") + why()));                                  \
        }                                                                                                              \
    } while (false)

class JourneyFlow {
protected:
    JourneyDriver d;
    bool broken = false; // a step failed: the ones after it cannot run

    // the step's end: its screenshot, and whether the next steps may run
    void done(const QString &name) { d.shot(name); }
    bool go();
    void passed(const QString &name);
    // what the window shows and the program said, for a failed step
    QString why() const;
    // why the program under test cannot run; empty when it can
    static QString programMissing();

    // Taps a text until the window shows what the tap leads to: a page still coming in
    // (its transition) may let a tap fall on the page beneath.
    bool tapUntil(const QString &text, const std::function<bool()> &led, int ms = 30000);
    // Scrolls the page until the text stands inside the window.
    bool reveal(const QString &text);
    // The tabs page's drawer is out (it slides in from the left, to x 0).
    bool drawerOpen() const;
    // Leaves the pages above the tabs page (Escape on the tabs page would open its drawer),
    // and closes the drawer when a page was opened from it: it pushes the window's bar aside.
    bool backHome();
    bool backToTabs();
    // Closes what sheets are open (Escape), as a person closes what a stray click opened.
    bool closeSheets();
    // The drawer's settings button (Escape on the tabs page opens the drawer); a click on the
    // drawer while it still slides in may open the entry beside.
    bool openSettings();
};
