#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> cloudRoutes()
{
    return {
        page(QStringLiteral("/plugins/cloud"), QStringLiteral("MusicCloudPage.qml")),
        // the argument is the file's id
        page(QStringLiteral("/plugins/cloud/editSong"), QStringLiteral("EditMusicCloudSong.qml")),
    };
}
