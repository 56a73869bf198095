#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> videoRoutes()
{
    return {
        page(QStringLiteral("/plugins/bilibiliSetting"), QStringLiteral("BilibiliSettingPage.qml")),
        // the video list on generated videos, for people to look at
        page(QStringLiteral("/dev/biliVideos"), QStringLiteral("BiliVideosDemoPage.qml")),
    };
}
