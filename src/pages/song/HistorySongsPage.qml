import QtQuick
import Quillon
import Wavenest.Shell

// "最近播放歌曲" ("/song/history"): the songs played most recently, newest first.
// In a wide window a picture stands in the left pane and the list in the right.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    // pictures come through the provider the singleton installs on this engine
    readonly property QtObject images: WvnImages

    title: "最近播放歌曲"

    required property WvnHistorySongsPage pageState

    Component {
        id: songList
        PlaylistSongs {
            objectName: "historySongs"
            songs: page.pageState.songs
            showCovers: WvnSongListViews.showCovers
            Component.onCompleted: page.pageState.load()
        }
    }
    columnBuilder: songList
    rowBuilder: Component {
        Item {
            MySvg {
                anchors.centerIn: parent
                name: "setClocking"
                size: Math.min(parent.width, parent.height) * 0.5
                color: MyThemeStore.theme.textCrossColor
                opacity: 0.35
            }
        }
    }
    rowSecondaryBuilder: songList
}
