import QtQuick
import Quillon
import Wavenest.Shell

// The songs tab of the local songs: the song list over the library's list; a row shows the name, a "link" tag when the file's digest is
// known, and the artist; the control bar plays and rescans.
PlaylistSongs {
    id: root

    property QtObject view: null // WvnLocalSongs

    songs: view ? view.songsView : null
    itemInfo: infoHook
    controlContent: controlHook
    empty: emptyHook
    showCovers: WvnSongListViews.showCovers

    Component {
        id: infoHook
        Column {
            id: info
            property var row
            property int rowIndex
            spacing: MyScale.u(10)
            leftPadding: MyScale.u(30)
            MyTextMain {
                width: info.width - info.leftPadding
                text: info.row ? info.row.name : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.weight: Font.Normal
            }
            Row {
                spacing: MyScale.u(12)
                width: info.width - info.leftPadding
                MyTag {
                    id: linkTag
                    anchors.verticalCenter: parent.verticalCenter
                    visible: info.row ? info.row.hasMd5 : false
                    leadSvg: "link"
                }
                MyTextCross {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (linkTag.visible ? linkTag.width + parent.spacing : 0)
                    visible: text !== ""
                    text: info.row ? info.row.artist : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
    // after the kit's count chip: play; at the far end the rescan, busy while scanning
    Component {
        id: controlHook
        Item {
            MyListKitBtn {
                objectName: "playAll"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.ctl ? !root.ctl.isEdit : false
                svgName: "play"
                active: root.ctl ? root.ctl.count > 0 : false
                onTapped: root.view.playAll()
            }
            MyListKitBtn {
                objectName: "rescan"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: root.ctl ? !root.ctl.isEdit : false
                svgImg: "reload"
                busy: root.view ? root.view.isScanning : false
                onTapped: root.view.requestLoad(1)
            }
        }
    }
    Component {
        id: emptyHook
        Column {
            width: root.width
            height: MyScale.u(600)
            spacing: MyScale.u(60)
            topPadding: MyScale.u(150)
            MyTextCross {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "『空空如也』"
            }
            MyBtn {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "扫描本地歌曲"
                tapAction: () => { if (root.view && !root.view.isScanning) root.view.requestLoad(1) }
            }
        }
    }
}
