#pragma once

#include "support/journey_driver.h"

#include <QObject>
#include <QString>
#include <QtTest>

#include <functional>

// A journey's steps over one program start: each step runs only when the ones before
// it passed, keeps a screenshot at its end, and on failure says what the window showed.
class JourneySteps : public QObject {
protected:
    JourneyDriver d;
    bool broken = false; // a step failed: the ones after it cannot run

    // the step's end: its screenshot
    void done(const QString &name) { d.shot(name); }
    bool go()
    {
        if (broken)
            return false;
        broken = true; // until the step reaches its end
        return true;
    }
    void passed(const QString &name)
    {
        done(name);
        broken = false;
    }
    // Taps a text until the window shows what the tap leads to: a page still coming in
    // (its transition) may let a tap fall on the page beneath.
    bool tapUntil(const QString &text, const std::function<bool()> &led, int ms = 30000);
    // A first start of the program: the agreement, the welcome page, then the home page.
    bool firstStart();
    // Leaves the pages above the tabs page: a page's back button, else Escape.
    bool backToTabs();
    // Closes what sheets are open (Escape), as a person closes what a stray click opened.
    bool closeSheets();
    QString why() const;
};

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
