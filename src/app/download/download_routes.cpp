#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> downloadRoutes()
{
    return {
        page(QStringLiteral("/DownloadSrc"), QStringLiteral("DownloadSrcPage.qml")),
        // the download page over a queue of its own with items in every state
        page(QStringLiteral("/dev/download"), QStringLiteral("DownloadSrcPage.qml"), {{QStringLiteral("demoSongs"), 8}}),
    };
}
