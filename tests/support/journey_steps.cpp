#include "support/journey_steps.h"

#include <QDir>
#include <QFileInfo>

bool JourneySteps::go()
{
    if (broken)
        return false;
    broken = true; // until the step reaches its end
    return true;
}

void JourneySteps::passed(const QString &name)
{
    done(name);
    broken = false;
}

bool JourneySteps::tapUntil(const QString &text, const std::function<bool()> &led, int ms)
{
    return d.tapUntil(text, led, ms);
}

bool JourneySteps::reveal(const QString &text, bool columns)
{
    const QRect win = d.windowRect();
    for (int i = 0; i < 30; ++i) {
        // the first look waits for the page; later ones only for a scroll's end: an item far
        // down a list is not made until it comes near, so waiting longer shows nothing more
        const std::optional<QPoint> at = d.waitRest(text, false, i == 0 ? 5000 : 700);
        if (at && win.adjusted(0, 0, 0, -4).contains(*at))
            return true;
        const int x = columns ? win.left() + win.width() * (i % 2 ? 3 : 1) / 4 : win.center().x();
        if (!d.click(QPoint(x, win.center().y()), 5))
            return false;
    }
    return false;
}

bool JourneySteps::throughFirstStart()
{
    return d.startProgram() && d.enterFirstStart();
}

bool JourneySteps::backToTabs()
{
    const auto home = [this] { return d.page().startsWith(QStringLiteral("/home")) && noSheet(); };
    return d.waitFor([&] {
        if (home())
            return true;
        // a page's back button, else Escape (a sheet, the now-playing page)
        if (const auto back = d.find(QStringLiteral("name:backButton")); back && noSheet())
            d.click(*back);
        else
            d.key(QStringLiteral("Escape"));
        return d.waitFor(home, 3000);
    }, 60000);
}

bool JourneySteps::drawerOpen() const
{
    const QString x = d.value(QStringLiteral("drawer"), QStringLiteral("x"));
    return !x.isEmpty() && x.toDouble() > -1;
}

bool JourneySteps::backHome()
{
    return backToTabs() && d.waitFor([this] {
        return !drawerOpen() || (d.key(QStringLiteral("Escape")) && d.waitFor([this] { return !drawerOpen(); }, 3000));
    }, 20000);
}

bool JourneySteps::openSettings()
{
    const QString button = QStringLiteral("svg:setting");
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!closeSheets())
            return false;
        if (!d.find(button) && !d.key(QStringLiteral("Escape")))
            return false;
        if (!d.waitRest(button, false, 10000) || !d.clickText(button, false, 2000))
            continue;
        if (d.waitFor([this] { return d.page() == QStringLiteral("/setting"); }, 5000))
            return true;
    }
    return false;
}

bool JourneySteps::closeSheets()
{
    return d.waitFor([this] {
        return noSheet() || (d.key(QStringLiteral("Escape")) && d.waitFor([this] { return noSheet(); }, 3000));
    }, 20000);
}

bool JourneySteps::addScanFolder(const QString &folder)
{
    // the folder dialog (Qt Quick's over the window: this desktop offers none of its
    // own): the parent's path typed in its location field (Ctrl+L), then the folder
    // picked in its list (a tap while the sheet still slides in may miss its button:
    // tapped again)
    const auto dialogShows = [this] {
        return d.value(QStringLiteral("dialogTitleBarLabel"), QStringLiteral("text")) == QStringLiteral("添加目录");
    };
    bool dialog = false;
    for (int i = 0; i < 4 && !dialog; ++i)
        dialog = d.clickText(QStringLiteral("添加目录")) && d.waitFor(dialogShows, 10000);
    return dialog && d.key(QStringLiteral("ctrl+l")) && d.type(QFileInfo(folder).path())
        && d.key(QStringLiteral("Return")) && d.clickText(QFileInfo(folder).fileName())
        && d.clickText(QStringLiteral("选择")) && d.waitFor([&] { return !dialogShows(); }, 10000)
        && d.waitText(QDir::cleanPath(folder)).has_value();
}

QString JourneySteps::why() const
{
    return QStringLiteral("page %1; shows: %2; %3\nprogram output:\n%4")
        .arg(d.page(), d.texts().join(QStringLiteral(" | ")), d.error(), d.programOutput());
}

QString JourneySteps::programMissing()
{
    if (QFileInfo(JourneyDriver::program()).isExecutable())
        return {};
    return QStringLiteral("no program at %1: build it, or name it in WAVENEST_PROGRAM").arg(JourneyDriver::program());
}
