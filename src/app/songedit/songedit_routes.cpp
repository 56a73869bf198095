#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> songeditRoutes()
{
    return {
        // the song forms: a new song, and a copy of the song handed in
        page(QStringLiteral("/playlist/addsong"), QStringLiteral("SongEditorPage.qml"), {{QStringLiteral("editing"), false}}),
        page(QStringLiteral("/playlist/editsong"), QStringLiteral("SongEditorPage.qml"), {{QStringLiteral("editing"), true}}),
    };
}
