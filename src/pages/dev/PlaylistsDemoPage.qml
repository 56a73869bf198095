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
    required property WvnPlaylistsDemo pageState

    background: Rectangle { color: MyThemeStore.themeData.scaffoldBackgroundColor }

    // "/dev/playlists/pick" opens the playlist picker over the page
    Component.onCompleted: if (pick) page.pageState.showPicker()

    PlaylistFavoryCard { id: fav; width: parent.width }
    Row {
        y: fav.height
        width: parent.width
        height: parent.height - fav.height
        PlayListsDetailView {
            objectName: "demoPlaylists"
            width: parent.width / 2
            height: parent.height
            detail: page.pageState.lists
        }
        PlayListsDetailView {
            objectName: "demoPlaylistGrid"
            width: parent.width / 2
            height: parent.height
            detail: page.pageState.grid
        }
    }
}
