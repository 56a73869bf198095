import QtQuick
import Quillon
import Wavenest.Shell

// A collection of playlists: the kit's list over a PlayListsDetail (its hooks decide
// taps, the highlighted row, menus, refresh and save). A row: the cover, the name over
// its tags, and the star button for lists of other users.
Item {
    id: root

    // a PlayListsDetail
    property QtObject detail: null
    readonly property MyListBaseStore ctl: detail ? detail.list : null
    property alias list: kitList

    Component {
        id: cover
        MyListIcon {
            property var row
            property int rowIndex
            readonly property bool grid: root.ctl ? root.ctl.isGrid : false
            radius: MyScale.r(grid ? 40 : 25)
            clearMemoryCacheWhenDispose: root.ctl ? root.ctl.count > 30 : false
            source: row ? row.cover : ""
        }
    }
    Component {
        id: info
        Column {
            id: infoCol
            property var row
            property int rowIndex
            leftPadding: MyScale.u(30)
            spacing: MyScale.u(10)
            MyTextMain {
                width: infoCol.width - infoCol.leftPadding
                text: infoCol.row ? infoCol.row.name : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.weight: Font.Normal
            }
            Row {
                spacing: MyScale.u(6)
                PlaylistTag {
                    // the journey reads a list's count by its name
                    objectName: infoCol.row ? "songCount_" + infoCol.row.name : ""
                    anchors.verticalCenter: parent.verticalCenter
                    tag: infoCol.row ? infoCol.row.songNumTag : ({})
                }
                PlaylistTag {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.detail && root.detail.showAccess && !isEmpty
                    tag: infoCol.row ? infoCol.row.accessTag : ({})
                }
                MyTextCross {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.detail ? root.detail.showPid : false
                    text: infoCol.row ? infoCol.row.pidText : ""
                    maximumLineCount: 1
                }
            }
        }
    }
    Component {
        id: star
        Item {
            id: starBox
            property var row
            property int rowIndex
            // follows edit mode, the user and the row's star
            readonly property string icon: {
                if (!root.detail || !row) return ""
                root.detail.showCovers; root.ctl.isEdit; row.name
                return root.detail.starIcon(rowIndex)
            }
            implicitWidth: icon !== "" ? MyScale.u(110) : 0
            implicitHeight: MyScale.u(110)
            MyBtn {
                objectName: "playlistStar"
                anchors.centerIn: parent
                visible: starBox.icon !== ""
                svgName: starBox.icon
                size: MyScale.u(90)
                tapAction: () => root.detail.tapStar(starBox.rowIndex)
            }
        }
    }
    Component {
        id: emptyView
        Item {
            width: parent ? parent.width : 0
            height: MyScale.u(MyListSizes.emptyHeight)
            MyBtn {
                anchors.centerIn: parent
                visible: root.detail ? root.detail.emptyButton !== "" : false
                svgName: "addtion"
                text: root.detail ? " " + root.detail.emptyButton + " " : ""
                shadow: true
                tapAction: () => root.detail.tapEmptyButton()
            }
            MyTextCross {
                anchors.centerIn: parent
                visible: root.detail ? root.detail.emptyButton === "" : false
                text: root.detail ? root.detail.emptyText : ""
            }
        }
    }

    MyList {
        id: kitList
        objectName: "playlistList"
        anchors.fill: parent
        store: root.ctl
        empty: emptyView
        itemLeading: root.detail && root.detail.showCovers ? cover : null
        itemInfo: info
        itemActions: star
    }
}
