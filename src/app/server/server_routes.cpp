/*
 * Builds the table of server management routes, pairing a path and a QML file with a factory that
 * creates the page object, and guards two of the three rows with a shared middleware.
 */
#include "app/server/server_manage.h"
#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> serverRoutes()
{
    // Takes the row by value, so the guard replaces the middleware list of that copy.
    const auto adminOnly = [](MyRoutePage_c r) {
        r.middleware = {ServerManageMiddleware_c::shared()};
        return r;
    };
    return {
        adminOnly(page(QStringLiteral("/serverManage"), QStringLiteral("ServerManagePage.qml"),
            [](const AppStores &s, QObject *parent) { return new ServerManage(s.navigator, parent); })),
        adminOnly(page(QStringLiteral("/serverManage/app/version"), QStringLiteral("ServerAppVersionPage.qml"),
            [](const AppStores &s, QObject *parent) { return new ServerAppVersionPage(s.setting, parent); })),
        // every user may fetch the installers
        page(QStringLiteral("/serverManage/app/download"), QStringLiteral("AppDownloadPage.qml"),
            [](const AppStores &s, QObject *parent) { return new AppDownloadPage(s.setting, parent); }),
    };
}
