import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The song list on 10,000 generated songs, and a grid of its first 60, for people
// to look at ("/dev/songlist").
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument
    readonly property QtObject images: WvnImages

    background: Rectangle { color: MyThemeStore.themeData.scaffoldBackgroundColor }

    WvnSongListDemo { id: demo }

    Row {
        anchors.fill: parent
        PlaylistSongs {
            objectName: "demoSongs"
            width: parent.width / 2
            height: parent.height
            songs: demo.songs
        }
        PlaylistSongs {
            objectName: "demoSongGrid"
            width: parent.width / 2
            height: parent.height
            songs: demo.grid
        }
    }

    MyListPromptLayer {}
}
