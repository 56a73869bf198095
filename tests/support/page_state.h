#pragma once

#include "app/shell/route_table.h"

#include <QTest>

// A page's state as the route `name` of `routes` makes it from `stores`, owned by
// `owner`; a test fails when the route makes none of that type.
template <class State>
State *madeState(const QList<MyRoutePage_c> &routes, const QString &name, const AppStores &stores, QObject *owner)
{
    MyRoute_c nav;
    nav.setRoutes(routes);
    nav.setContext(&stores);
    auto *state = qobject_cast<State *>(nav.makeState(name, owner));
    if (!state)
        qFatal("the route %s makes no such state", qPrintable(name));
    return state;
}
