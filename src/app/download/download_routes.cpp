#include "app/download/download_src_page.h"
#include "app/shell/route_table.h"

using RouteRows::page;

namespace {
QObject *makeDownloadSrcPage(const AppStores &s, QObject *parent)
{
    return new WvnDownloadSrcPage(s.src, s.playlist, s.setting, s.navigator, parent);
}
} // namespace

QList<MyRoutePage_c> downloadRoutes()
{
    return {
        page(QStringLiteral("/DownloadSrc"), QStringLiteral("DownloadSrcPage.qml"), makeDownloadSrcPage),
        // the download page over a queue of its own with items in every state
        page(QStringLiteral("/dev/download"), QStringLiteral("DownloadSrcPage.qml"), makeDownloadSrcPage, {{QStringLiteral("demoSongs"), 8}}),
    };
}
