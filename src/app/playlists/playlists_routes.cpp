#include "app/library/song_list_views.h"
#include "app/playlists/playlist_editors.h"
#include "app/playlists/playlist_views.h"
#include "app/playlists/songs_page.h"
#include "app/shell/route_table.h"

using RouteRows::page;

namespace {
QObject *makeSongsPage(const AppStores &s, QObject *parent)
{
    return new WvnSongsPage(s.playlist, s.setting, s.navigator, parent);
}

QObject *makeHistorySongsPage(const AppStores &s, QObject *parent)
{
    return new WvnHistorySongsPage(s.playlist, parent);
}

QObject *makePlaylistEditor(const AppStores &s, QObject *parent)
{
    return new WvnPlaylistEditor(s.playlist, s.navigator, parent);
}

QObject *makePlaylistsDemo(const AppStores &s, QObject *parent)
{
    return new WvnPlaylistsDemo(PlaylistViewStores::of(s), parent);
}
} // namespace

QList<MyRoutePage_c> playlistsRoutes()
{
    return {
        // the song list on 10,000 generated songs, for people to look at
        page(QStringLiteral("/dev/songlist"), QStringLiteral("SongListDemoPage.qml")),
        page(QStringLiteral("/song/history"), QStringLiteral("HistorySongsPage.qml"), makeHistorySongsPage),
        // a collection of 40 generated playlists as a list and a grid, for people to look at
        page(QStringLiteral("/dev/playlists"), QStringLiteral("PlaylistsDemoPage.qml"), makePlaylistsDemo),
        page(QStringLiteral("/dev/playlists/pick"), QStringLiteral("PlaylistsDemoPage.qml"), makePlaylistsDemo,
             {{QStringLiteral("pick"), true}}),
        // one playlist's songs; the argument is the playlist record
        page(QStringLiteral("/songs"), QStringLiteral("SongsPage.qml"), makeSongsPage),
        // the songs page over 30 generated songs, a local list and another user's protected one
        page(QStringLiteral("/dev/songs"), QStringLiteral("SongsPage.qml"), makeSongsPage, {{QStringLiteral("demoSongs"), 30}}),
        page(QStringLiteral("/dev/songs/net"), QStringLiteral("SongsPage.qml"), makeSongsPage,
             {{QStringLiteral("demoSongs"), 30}, {QStringLiteral("demoNet"), true}}),
        // the playlist forms: a content type to create, a playlist record to edit
        page(QStringLiteral("/playlist/addlist"), QStringLiteral("PlaylistEditorPage.qml"), makePlaylistEditor, {{QStringLiteral("editing"), false}}),
        page(QStringLiteral("/playlist/editlist"), QStringLiteral("PlaylistEditorPage.qml"), makePlaylistEditor, {{QStringLiteral("editing"), true}}),
    };
}
