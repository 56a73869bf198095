/*
 * Lists the routes of the local file view and the local songs page, with demo variants of the
 * latter.
 */
#include "app/library/local_songs_page.h"
#include "app/shell/route_table.h"

using RouteRows::page;

namespace {
// Shared by the real route and the demo ones, so each gets the same stores; the page is a child of
// the given parent.
QObject *makeLocalSongsPage(const AppStores &s, QObject *parent)
{
    return new WvnLocalSongsPage(s.library, s.playlist, parent);
}
} // namespace

QList<MyRoutePage_c> libraryRoutes()
{
    // The demo routes differ from "/songs/local" in their last argument alone: 40 generated songs,
    // plus a tab from 1 to 3 or the sheet to open. The first demo route names no tab.
    return {
        page(QStringLiteral("/setting/localFileView"), QStringLiteral("LocalFileView.qml")),
        page(QStringLiteral("/songs/local"), QStringLiteral("LocalSongsPage.qml"), makeLocalSongsPage),
        // the local songs page over generated songs, each tab and the scan sheet, for people to look at
        page(QStringLiteral("/dev/songs/local"), QStringLiteral("LocalSongsPage.qml"), makeLocalSongsPage, {{QStringLiteral("demoSongs"), 40}}),
        page(QStringLiteral("/dev/songs/local/folders"), QStringLiteral("LocalSongsPage.qml"), makeLocalSongsPage, {{QStringLiteral("demoSongs"), 40}, {QStringLiteral("tab"), 1}}),
        page(QStringLiteral("/dev/songs/local/artists"), QStringLiteral("LocalSongsPage.qml"), makeLocalSongsPage, {{QStringLiteral("demoSongs"), 40}, {QStringLiteral("tab"), 2}}),
        page(QStringLiteral("/dev/songs/local/albums"), QStringLiteral("LocalSongsPage.qml"), makeLocalSongsPage, {{QStringLiteral("demoSongs"), 40}, {QStringLiteral("tab"), 3}}),
        page(QStringLiteral("/dev/songs/local/scan"), QStringLiteral("LocalSongsPage.qml"), makeLocalSongsPage, {{QStringLiteral("demoSongs"), 40}, {QStringLiteral("sheet"), QStringLiteral("scan")}}),
    };
}
