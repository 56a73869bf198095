#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> webdavRoutes()
{
    return {
        page(QStringLiteral("/webdav"), QStringLiteral("WebdavPage.qml")),
        page(QStringLiteral("/webdav/addwebdav"), QStringLiteral("AddWebdav.qml")),
        // the argument of these two is the connection's id
        page(QStringLiteral("/webdav/editwebdav"), QStringLiteral("EditWebdav.qml")),
        page(QStringLiteral("/webdav/folders"), QStringLiteral("WebdavFoldersPage.qml")),
        // the list and a connection's folders over generated rows, for people to look at
        page(QStringLiteral("/dev/webdavDemo"), QStringLiteral("WebdavPage.qml"), {{QStringLiteral("demo"), true}}),
        page(QStringLiteral("/dev/webdavFoldersDemo"), QStringLiteral("WebdavFoldersPage.qml"), {{QStringLiteral("demo"), true}}),
    };
}
