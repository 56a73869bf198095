/*
 * Guards the steps of a journey and holds the moves between pages. go marks the journey broken
 * before a step runs and only passed clears it, so a step that leaves early blocks those after it.
 * The moves read the current page and positions through the driver, act with clicks or Escape and
 * look again, because a single try may not land.
 */
#include "support/journey_flow.h"

#include <QElapsedTimer>
#include <QFileInfo>

bool JourneyFlow::go()
{
    if (broken)
        return false;
    broken = true; // until the step reaches its end
    return true;
}

void JourneyFlow::passed(const QString &name)
{
    done(name);
    broken = false;
}

QString JourneyFlow::why() const
{
    return QStringLiteral("page %1; shows: %2; %3\nprogram output:\n%4")
        .arg(d.page(), d.texts().join(QStringLiteral(" | ")), d.error(), d.programOutput());
}

QString JourneyFlow::programMissing()
{
    if (QFileInfo(JourneyDriver::program()).isExecutable())
        return {};
    return QStringLiteral("no program at %1: build it, or name it in WAVENEST_PROGRAM").arg(JourneyDriver::program());
}

bool JourneyFlow::tapUntil(const QString &text, const std::function<bool()> &led, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // A missing text is not waited for, unlike in the driver's tapUntil: the round goes
        // straight on to `led`.
        if (d.find(text) && !d.clickText(text, false, 2000))
            return false;
        if (d.waitFor(led, 3000))
            return true;
    }
    return led();
}

bool JourneyFlow::reveal(const QString &text)
{
    const QRect win = d.windowRect();
    for (int i = 0; i < 12; ++i) {
        const std::optional<QPoint> at = d.waitRest(text, false, 5000);
        // A text can be found and still lie outside the window; then one more wheel notch down
        // follows, twelve at most.
        if (at && win.contains(*at))
            return true;
        if (!d.click(QPoint(win.center().x(), win.center().y()), 5))
            return false;
    }
    return false;
}

bool JourneyFlow::drawerOpen() const
{
    const QString x = d.value(QStringLiteral("drawer"), QStringLiteral("x"));
    // No answer counts as closed. The margin of 1 accepts a slide's rounding: x -0.5 is open, x
    // -280 is not.
    return !x.isEmpty() && x.toDouble() > -1;
}

bool JourneyFlow::backHome()
{
    // Tabs page first, then the drawer. Escape is sent only when the drawer is seen open.
    return backToTabs() && d.waitFor([this] {
        return !drawerOpen() || (d.key(QStringLiteral("Escape")) && d.waitFor([this] { return !drawerOpen(); }, 3000));
    }, 20000);
}

bool JourneyFlow::backToTabs()
{
    return d.waitFor([this] {
        if (d.page().startsWith(QStringLiteral("/home")))
            return true;
        // a page's back button, else Escape (a sheet, the now-playing page)
        if (const auto back = d.find(QStringLiteral("name:backButton")))
            d.click(*back);
        else
            d.key(QStringLiteral("Escape"));
        // Each round leaves one page, then gives the change 3 s before acting again.
        return d.waitFor([this] { return d.page().startsWith(QStringLiteral("/home")); }, 3000);
    }, 30000);
}

bool JourneyFlow::closeSheets()
{
    // A "|" in the page string marks an open sheet.
    const auto noSheet = [this] { return !d.page().contains(u'|'); };
    return d.waitFor([&] { return noSheet() || (d.key(QStringLiteral("Escape")) && d.waitFor(noSheet, 3000)); }, 20000);
}

bool JourneyFlow::openSettings()
{
    const QString button = QStringLiteral("svg:setting");
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!closeSheets())
            return false;
        if (!d.find(button) && !d.key(QStringLiteral("Escape")))
            return false;
        // A button that never settles, or a click that fails, uses up one of the four attempts.
        if (!d.waitRest(button, false, 10000) || !d.clickText(button, false, 2000))
            continue;
        if (d.waitFor([this] { return d.page() == QStringLiteral("/setting"); }, 5000))
            return true;
    }
    return false;
}
