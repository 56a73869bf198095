#include "app/shell/screenshot.h"

#include "quillon/manager/route.h"
#include "quillon/componets/global/theme_store_qml.h"
#include "quillon/store/store.h"
#include "quillon/util/async.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

void WvnScreenshot::takeAndQuit(QQuickWindow *window, MyRoute_c *navigator, const QString &route, const QString &path,
                                const std::function<void()> &sheet)
{
    // the picture in the theme asked for, whatever the user's setting says
    if (const auto theme = myThemeIndexFromName(qEnvironmentVariable("WAVENEST_THEME")))
        if (MyGlobalStoreBase::hasTheme_s())
            detach(MyGlobalStoreBase::theme_s()->setIndex(*theme, false), "shot theme");
    // a window of the asked size ("900x1400"), for a page's other layout
    if (const QStringList size = qEnvironmentVariable("WAVENEST_SHOT_SIZE").split(u'x'); size.size() == 2)
        window->resize(size[0].toInt(), size[1].toInt());
    if (!route.isEmpty() && navigator)
        navigator->open(route);
    if (sheet)
        sheet();
    auto *timer = new QTimer(window);
    // at least the asked wait (a song to start playing), and a few quiet frames
    const int least = std::max(5, qEnvironmentVariableIntValue("WAVENEST_SHOT_WAIT") / 100);
    auto tries = std::make_shared<int>(0);
    QPointer<QQuickWindow> win(window);
    QObject::connect(timer, &QTimer::timeout, window, [win, timer, tries, path, least] {
        const QObject *stack = win->findChild<QObject *>(QStringLiteral("pageStack"));
        const bool busy = stack && stack->property("busy").toBool();
        // a few quiet frames after the transitions end
        if ((busy || ++*tries < least) && *tries < std::max(100, least + 20))
            return;
        timer->stop();
        const QImage image = win->grabWindow();
        const bool saved = !image.isNull() && image.save(path, "PNG");
        std::fprintf(stderr, saved ? "shot: saved %s\n" : "shot: could not save %s\n", qPrintable(path));
        QCoreApplication::exit(saved ? 0 : 1);
    });
    timer->start(100);
}
