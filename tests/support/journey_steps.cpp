#include "support/journey_steps.h"

#include <QElapsedTimer>

bool JourneySteps::tapUntil(const QString &text, const std::function<bool()> &led, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (d.find(text) && !d.clickText(text, false, 2000))
            return false;
        if (d.waitFor(led, 3000))
            return true;
    }
    return led();
}

bool JourneySteps::firstStart()
{
    return d.startProgram() && d.waitText(QStringLiteral("同意并进入"), false, 60000).has_value()
        && tapUntil(QStringLiteral("同意并进入"), [this] { return d.page() == QStringLiteral("/hello"); })
        && tapUntil(QStringLiteral(" 开始使用 "), [this] { return d.page().startsWith(QStringLiteral("/home")); });
}

bool JourneySteps::backToTabs()
{
    return d.waitFor([this] {
        if (d.page().startsWith(QStringLiteral("/home")))
            return true;
        if (const auto back = d.find(QStringLiteral("name:backButton")))
            d.click(*back);
        else
            d.key(QStringLiteral("Escape"));
        return d.waitFor([this] { return d.page().startsWith(QStringLiteral("/home")); }, 3000);
    }, 30000);
}

bool JourneySteps::closeSheets()
{
    const auto noSheet = [this] { return !d.page().contains(u'|'); };
    return d.waitFor([&] { return noSheet() || (d.key(QStringLiteral("Escape")) && d.waitFor(noSheet, 3000)); }, 20000);
}

QString JourneySteps::why() const
{
    return QStringLiteral("page %1; shows: %2; %3\nprogram output:\n%4")
        .arg(d.page(), d.texts().join(QStringLiteral(" | ")), d.error(), d.programOutput());
}
