#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> pluginsRoutes()
{
    return {
        page(QStringLiteral("/plugins/audioEffect"), QStringLiteral("AudioEffectPage.qml")),
        page(QStringLiteral("/plugins/manager"), QStringLiteral("PluginsManagerPage.qml")),
        page(QStringLiteral("/plugins/tavrinClock"), QStringLiteral("TavrinClockPage.qml")),
        page(QStringLiteral("/plugins/tavrinClock/setting"), QStringLiteral("TavrinClockSetting.qml")),
        page(QStringLiteral("/plugins/screenMask"), QStringLiteral("ScreenMaskPage.qml")),
        page(QStringLiteral("/script/addscript"), QStringLiteral("AddScriptPage.qml")),
        page(QStringLiteral("/script/editscript"), QStringLiteral("EditScriptPage.qml")),
    };
}
