import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// A collection of 40 generated playlists as a list and as a grid, with the
// favourites card above, for people to look at ("/dev/playlists"; "/dev/playlists/pick"
// with the picker open).
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument
    property bool pick: false

    background: Rectangle { color: MyThemeStore.themeData.scaffoldBackgroundColor }

    WvnPlaylistsDemo { id: demo }
    // "/dev/playlists/pick" opens the playlist picker over the page
    Component.onCompleted: if (pick) demo.showPicker()

    PlaylistFavoryCard { id: fav; width: parent.width }
    Row {
        y: fav.height
        width: parent.width
        height: parent.height - fav.height
        PlayListsDetailView {
            objectName: "demoPlaylists"
            width: parent.width / 2
            height: parent.height
            detail: demo.lists
        }
        PlayListsDetailView {
            objectName: "demoPlaylistGrid"
            width: parent.width / 2
            height: parent.height
            detail: demo.grid
        }
    }
}
