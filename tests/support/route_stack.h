#pragma once

#include "quillon/manager/route.h"

#include <QStringList>

// A navigator over routes of these names (no views), with the pages of `open` opened
// in that order: what a page state's test closes its page on.
struct RouteStack {
    MyRoute_c nav;
    explicit RouteStack(const QStringList &names, const QStringList &open = {})
    {
        QList<MyRoutePage_c> routes;
        for (const QString &name : names) {
            MyRoutePage_c r;
            r.name = name;
            routes << r;
        }
        nav.setRoutes(routes);
        for (const QString &name : open)
            nav.open(name);
    }
};
