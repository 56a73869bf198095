#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> drivesRoutes()
{
    return {
        // the upload task sheet over a queue in the middle of a run, for people to look at
        page(QStringLiteral("/dev/driveUpload"), QStringLiteral("DriveUploadDemoPage.qml")),
    };
}
