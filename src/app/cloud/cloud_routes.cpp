#include "app/cloud/edit_music_cloud_song.h"
#include "app/cloud/music_cloud_list.h"
#include "app/shell/route_table.h"

using RouteRows::page;

namespace {
// The cloud page's list; `demo`: over generated rows, nothing sent.
MakePageState cloudList(bool demo)
{
    return [demo](const AppStores &s, QObject *parent) {
        auto *list = new WvnMusicCloudList(WvnMusicCloudList::Stores::of(s), true, nullptr, parent);
        list->setDemo(demo);
        return list;
    };
}
} // namespace

QList<MyRoutePage_c> cloudRoutes()
{
    return {
        page(QStringLiteral("/plugins/cloud"), QStringLiteral("MusicCloudPage.qml"), cloudList(false)),
        // the argument is the file's id
        page(QStringLiteral("/plugins/cloud/editSong"), QStringLiteral("EditMusicCloudSong.qml"),
             [](const AppStores &s, QObject *parent) { return new WvnEditMusicCloudSong(s.musicCloud, s.navigator, parent); }),
        // the cloud page over generated rows, for people to look at
        page(QStringLiteral("/dev/cloudDemo"), QStringLiteral("MusicCloudPage.qml"), cloudList(true)),
    };
}
