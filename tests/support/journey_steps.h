#pragma once
// The frame every journey's steps share: one program start for all steps, each step a
// test function that runs only when the steps before it passed, a screenshot at the end
// of each (WAVENEST_JOURNEY_SHOTS), and the moves a listener makes again and again.

#include "support/journey_driver.h"

#include <QObject>
#include <QString>
#include <QtTest>

#include <functional>

class JourneySteps : public QObject {
protected:
    // `shotPrefix` goes before each screenshot's name.
    explicit JourneySteps(QString shotPrefix = {}) : m_shotPrefix(std::move(shotPrefix)) {}

    JourneyDriver d;
    bool broken = false; // a step failed: the ones after it cannot run

    // the step's end: its screenshot, and whether the next steps may run
    void done(const QString &name) { d.shot(m_shotPrefix + name); }
    bool go();
    void passed(const QString &name);
    // Taps a text until the window shows what the tap leads to: a page still coming in
    // (its transition) may let a tap fall on the page beneath.
    bool tapUntil(const QString &text, const std::function<bool()> &led, int ms = 30000);
    // Scrolls the page until the text stands inside the window; a wide page may scroll its
    // two columns apart (`columns`: both are tried).
    bool reveal(const QString &text, bool columns = false);
    // A first start: the program up, its agreement agreed ("同意并进入"), the welcome page's
    // way in (" 开始使用 "), until the home tab shows.
    bool throughFirstStart();
    // No sheet over the page.
    bool noSheet() const { return !d.page().contains(u'|'); }
    // Leaves the pages and sheets above the tabs page: a page's back button, else Escape.
    bool backToTabs();
    // The tabs page's drawer is out (it slides in from the left, to x 0).
    bool drawerOpen() const;
    // backToTabs(), and the drawer closed when a page was opened from it: it pushes the
    // window's bar aside.
    bool backHome();
    // The drawer's settings button (Escape on the tabs page opens the drawer); a click on the
    // drawer while it still slides in may open the entry beside.
    bool openSettings();
    // Closes what sheets are open (Escape), as a person closes what a stray click opened.
    bool closeSheets();
    // In the scan sheet: "添加目录", the folder dialog (the parent's path typed in its location
    // field, the folder picked), until the sheet lists the folder.
    bool addScanFolder(const QString &folder);
    // What the window shows, for a failed step.
    QString why() const;
    // Why the program under test cannot run; empty when it can.
    static QString programMissing();

private:
    QString m_shotPrefix;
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
