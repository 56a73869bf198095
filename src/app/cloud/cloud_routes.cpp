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
        // the sheets over generated rows, for people to look at
        page(QStringLiteral("/dev/cloudSheet/picker"), QStringLiteral("CloudSheetDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("picker")}}),
        page(QStringLiteral("/dev/cloudSheet/chosen"), QStringLiteral("CloudSheetDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("chosen")}}),
        page(QStringLiteral("/dev/cloudSheet/search"), QStringLiteral("CloudSheetDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("search")}}),
        page(QStringLiteral("/dev/cloudSheet/webdav"), QStringLiteral("CloudSheetDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("webdav")}}),
        page(QStringLiteral("/dev/cloudSheet/aliPicker"), QStringLiteral("CloudSheetDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("aliPicker")}}),
        page(QStringLiteral("/dev/cloudSheet/baiduPicker"), QStringLiteral("CloudSheetDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("baiduPicker")}}),
        page(QStringLiteral("/dev/cloudSheet/driveChosen"), QStringLiteral("CloudSheetDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("driveChosen")}}),
        page(QStringLiteral("/dev/cloudSheet/driveSearch"), QStringLiteral("CloudSheetDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("driveSearch")}}),
    };
}
