#include "app/drives/cloud_drive_pages.h"
#include "app/shell/route_table.h"

using RouteRows::page;

namespace {

MakePageState aliSetting(bool demo)
{
    return [demo](const AppStores &s, QObject *parent) {
        auto *state = new AliDriveSetting(s.user, s.aliDrive, s.navigator, parent);
        state->setDemo(demo);
        return state;
    };
}

MakePageState baiduSetting(bool demo)
{
    return [demo](const AppStores &s, QObject *parent) {
        auto *state = new BaiduPanSetting(s.user, s.baiduPan, s.navigator, parent);
        state->setDemo(demo);
        return state;
    };
}

MakePageState aliFiles(bool demo)
{
    return [demo](const AppStores &s, QObject *parent) {
        auto *state = new AliDriveFiles(s.plugins, parent);
        state->setDemo(demo);
        return state;
    };
}

} // namespace

QList<MyRoutePage_c> drivesRoutes()
{
    return {
        // the upload task sheet over a queue in the middle of a run, for people to look at
        page(QStringLiteral("/dev/driveUpload"), QStringLiteral("DriveUploadDemoPage.qml")),
        // the two cloud drives: account pages and file lists
        page(QStringLiteral("/plugins/aliDrive/setting"), QStringLiteral("AliDriveSettingPage.qml"), aliSetting(false)),
        page(QStringLiteral("/plugins/aliDrive/list"), QStringLiteral("AliDriveListPage.qml"), aliFiles(false)),
        page(QStringLiteral("/plugins/baidupan/setting"), QStringLiteral("BaiduPanSettingPage.qml"), baiduSetting(false)),
        page(QStringLiteral("/plugins/baidupan/list"), QStringLiteral("BaiduPanListPage.qml")),
        // the account pages with an account shown, for people to look at
        page(QStringLiteral("/dev/aliDriveSettingBound"), QStringLiteral("AliDriveSettingPage.qml"), aliSetting(true)),
        page(QStringLiteral("/dev/baiduPanSettingBound"), QStringLiteral("BaiduPanSettingPage.qml"), baiduSetting(true)),
        // the file lists over generated entries, for people to look at
        page(QStringLiteral("/dev/aliDriveListDemo"), QStringLiteral("AliDriveListPage.qml"), aliFiles(true)),
        page(QStringLiteral("/dev/baiduPanListDemo"), QStringLiteral("BaiduPanListPage.qml"), {{QStringLiteral("demo"), true}}),
    };
}
