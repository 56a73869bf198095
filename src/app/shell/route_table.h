#pragma once

#include "app/shell/app_stores.h"
#include "quillon/manager/route.h"

#include <QUrl>

// The program's routes: every page of the main process by name, over the one navigator.
// A page joins the table when it is built; until then its name leads to "/unknown".
class WvnRoute_c {
public:
    // The one navigator of the process.
    static MyRoute_c &to();
    // The table, in its order.
    static QList<MyRoutePage_c> routeList();
    // Sets the table on the navigator (once, during the first-build loading).
    static void initRouteList();

    static QCoro::Task<QVariant> toNamed(QString name, QVariant arguments = QVariant());
    static void back(QVariant result = QVariant());
    static QString currentRoute();

    // The QML file of a page of the shell's module.
    static QUrl shellPage(const QString &file);
};

namespace RouteRows {
// A page of the shell's module by its QML file, with the page's properties.
MyRoutePage_c page(QString name, const QString &file, QVariantMap properties = {});
// The same whose page gets its state from `make` as its required property `pageState`.
MyRoutePage_c page(QString name, const QString &file, MakePageState make, QVariantMap properties = {});
}

// Each area's pages, beside its code (app/<area>/<area>_routes.cpp); the table is
// their concatenation, in the order of WvnRoute_c::routeList().
QList<MyRoutePage_c> shellRoutes();
QList<MyRoutePage_c> userRoutes();
QList<MyRoutePage_c> playlistsRoutes();
QList<MyRoutePage_c> nowplayingRoutes();
QList<MyRoutePage_c> lyricRoutes();
QList<MyRoutePage_c> libraryRoutes();
QList<MyRoutePage_c> downloadRoutes();
QList<MyRoutePage_c> settingsRoutes();
QList<MyRoutePage_c> pluginsRoutes();
QList<MyRoutePage_c> serverRoutes();
QList<MyRoutePage_c> searchRoutes();
QList<MyRoutePage_c> videoRoutes();
QList<MyRoutePage_c> drivesRoutes();
QList<MyRoutePage_c> cloudRoutes();
QList<MyRoutePage_c> webdavRoutes();
QList<MyRoutePage_c> songeditRoutes();

