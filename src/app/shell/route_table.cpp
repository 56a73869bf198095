/*
 * Joins the route lists of the program's areas into one table, hands it to a single navigator, and
 * forwards navigation calls to that navigator. The RouteRows helpers build the rows the areas
 * list.
 */
#include "app/shell/route_table.h"

MyRoute_c &WvnRoute_c::to()
{
    // Made by the first call; later calls get the same object.
    static MyRoute_c *navigator = new MyRoute_c(); // lives as long as the process
    return *navigator;
}

QUrl WvnRoute_c::shellPage(const QString &file)
{
    // `file` is appended as it stands: "HelloPage.qml" gives
    // "qrc:/qt-project.org/imports/Wavenest/Shell/HelloPage.qml".
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/") + file);
}

MyRoutePage_c RouteRows::page(QString name, const QString &file, QVariantMap properties)
{
    MyRoutePage_c r;
    r.name = std::move(name);
    r.page = WvnRoute_c::shellPage(file);
    r.properties = std::move(properties);
    return r;
}

MyRoutePage_c RouteRows::page(QString name, const QString &file, MakePageState make, QVariantMap properties)
{
    MyRoutePage_c r = page(std::move(name), file, std::move(properties));
    r.makeState = routeState(std::move(make));
    return r;
}

QList<MyRoutePage_c> WvnRoute_c::routeList()
{
    QList<MyRoutePage_c> all;
    // The entries are function pointers, called in this order; an area missing here has no rows in
    // the table.
    for (auto area : {&shellRoutes, &userRoutes, &playlistsRoutes, &nowplayingRoutes, &lyricRoutes, &libraryRoutes, &downloadRoutes, &settingsRoutes, &pluginsRoutes, &serverRoutes, &searchRoutes,
                      &videoRoutes, &drivesRoutes,
                      &cloudRoutes, &webdavRoutes, &songeditRoutes})
        all += area();
    return all;
}

void WvnRoute_c::initRouteList()
{
    to().setRoutes(routeList());
}

QCoro::Task<QVariant> WvnRoute_c::toNamed(QString name, QVariant arguments)
{
    return to().toNamed(std::move(name), std::move(arguments));
}

void WvnRoute_c::back(QVariant result)
{
    to().back(result);
}

QString WvnRoute_c::currentRoute()
{
    return to().currentRoute();
}
