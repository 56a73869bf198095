#include "app/search/search_page.h"
#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> searchRoutes()
{
    MyRoutePage_c r = page(QStringLiteral("/search"), QStringLiteral("SearchPage.qml"));
    r.middleware = {SearchMiddleware_c::shared()};
    return {r};
}
