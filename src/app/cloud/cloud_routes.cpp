#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> cloudRoutes()
{
    return {
        page(QStringLiteral("/plugins/cloud"), QStringLiteral("MusicCloudPage.qml")),
        // the argument is the file's id
        page(QStringLiteral("/plugins/cloud/editSong"), QStringLiteral("EditMusicCloudSong.qml")),
        // the cloud page over generated rows, for people to look at
        page(QStringLiteral("/dev/cloudDemo"), QStringLiteral("MusicCloudPage.qml"), {{QStringLiteral("demo"), true}}),
        // the cloud views' sheets over generated rows
        page(QStringLiteral("/dev/cloudSheets/picker"), QStringLiteral("CloudSheetsDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("cloud")}}),
        page(QStringLiteral("/dev/cloudSheets/chosen"), QStringLiteral("CloudSheetsDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("chosen")}}),
        page(QStringLiteral("/dev/cloudSheets/search"), QStringLiteral("CloudSheetsDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("search")}}),
        page(QStringLiteral("/dev/cloudSheets/webdav"), QStringLiteral("CloudSheetsDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("webdav")}}),
        page(QStringLiteral("/dev/cloudSheets/drive"), QStringLiteral("CloudSheetsDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("drive")}}),
    };
}
