#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> drivesRoutes()
{
    return {
        // the upload task sheet over a queue in the middle of a run, for people to look at
        page(QStringLiteral("/dev/driveUpload"), QStringLiteral("DriveUploadDemoPage.qml")),
        // the two cloud drives: account pages and file lists
        page(QStringLiteral("/plugins/aliDrive/setting"), QStringLiteral("AliDriveSettingPage.qml")),
        page(QStringLiteral("/plugins/aliDrive/list"), QStringLiteral("AliDriveListPage.qml")),
        page(QStringLiteral("/plugins/baidupan/setting"), QStringLiteral("BaiduPanSettingPage.qml")),
        page(QStringLiteral("/plugins/baidupan/list"), QStringLiteral("BaiduPanListPage.qml")),
        // the account pages with an account shown, for people to look at
        page(QStringLiteral("/dev/aliDriveSettingBound"), QStringLiteral("AliDriveSettingPage.qml"),
             {{QStringLiteral("demoAccount"), true}}),
        page(QStringLiteral("/dev/baiduPanSettingBound"), QStringLiteral("BaiduPanSettingPage.qml"),
             {{QStringLiteral("demoAccount"), true}}),
        // the file lists over generated entries, for people to look at
        page(QStringLiteral("/dev/aliDriveListDemo"), QStringLiteral("AliDriveListPage.qml"), {{QStringLiteral("demo"), true}}),
        page(QStringLiteral("/dev/baiduPanListDemo"), QStringLiteral("BaiduPanListPage.qml"), {{QStringLiteral("demo"), true}}),
    };
}
