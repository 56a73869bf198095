#include "app/cloud/edit_music_cloud_song.h"
#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> cloudRoutes()
{
    return {
        page(QStringLiteral("/plugins/cloud"), QStringLiteral("MusicCloudPage.qml")),
        // the argument is the file's id
        page(QStringLiteral("/plugins/cloud/editSong"), QStringLiteral("EditMusicCloudSong.qml"),
             [](const AppStores &s, QObject *parent) { return new WvnEditMusicCloudSong(s.musicCloud, s.navigator, parent); }),
        // the cloud page over generated rows, for people to look at
        page(QStringLiteral("/dev/cloudDemo"), QStringLiteral("MusicCloudPage.qml"), {{QStringLiteral("demo"), true}}),
    };
}
