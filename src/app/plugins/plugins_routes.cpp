#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> pluginsRoutes()
{
    return {
        page(QStringLiteral("/plugins/audioEffect"), QStringLiteral("AudioEffectPage.qml")),
    };
}
