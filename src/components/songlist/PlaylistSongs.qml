import QtQuick
import Quillon

// The one song list: the kit's list over a WvnPlaylistSongs (its hooks decide taps,
// the highlighted row, menus, refresh and save). A wrapper replaces what it needs:
// the header, the row's info, the empty view and the control bar's content.
Item {
    id: root

    // a WvnPlaylistSongs
    property QtObject songs: null
    readonly property MyListBaseStore ctl: songs ? songs.list : null
    property Component header: null
    property Component itemInfo: defaultInfo
    property Component itemLeading: showCovers ? defaultCover : null
    property Component itemActions: null
    property Component empty: defaultEmpty
    property Component controlContent: defaultControl
    // the show-covers setting
    property bool showCovers: true
    property alias list: kitList

    Component { id: defaultInfo; SongInfo {} }
    Component {
        id: defaultCover
        SongCover {
            grid: root.ctl ? root.ctl.isGrid : false
            manyRows: root.ctl ? root.ctl.count > 30 : false
        }
    }
    Component {
        id: defaultEmpty
        Item {
            width: parent ? parent.width : 0
            height: MyScale.u(MyListSizes.emptyHeight)
            MyTextCross {
                anchors.centerIn: parent
                text: root.songs ? root.songs.emptyText : ""
            }
        }
    }
    Component {
        id: defaultControl
        Item {
            MyListKitBtn {
                objectName: "songsPlay"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.songs ? root.songs.showPlay : false
                active: root.songs ? root.songs.playEnabled : false
                svgName: "play"
                onTapped: root.songs.playTap()
            }
        }
    }

    MyList {
        id: kitList
        objectName: "songList"
        anchors.fill: parent
        store: root.ctl
        header: root.header
        empty: root.empty
        itemLeading: root.itemLeading
        itemInfo: root.itemInfo
        itemActions: root.itemActions
        controlContent: root.controlContent
    }
}
