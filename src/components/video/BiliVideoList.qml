import QtQuick
import Quillon
import Wavenest.Shell

// The list of video-site videos over a BiliVideoListWidget: the cover when song lists
// show covers, the title over the publish date and the uploader, the duration and
// play-count tags, and the "addSix" button outside multi-select mode. Taps, the marked
// row and the menu are the widget's.
Item {
    id: root

    // a BiliVideoListWidget
    property QtObject widget: null
    readonly property MyListBaseStore ctl: widget ? widget.list : null
    property Component empty: null
    property alias list: kitList

    Component {
        id: cover
        SongCover {
            // search results come and go: their pictures are not kept
            manyRows: true
        }
    }
    Component {
        id: info
        Column {
            id: infoBox
            property var row
            property int rowIndex
            leftPadding: MyScale.u(30)
            spacing: MyScale.u(10)
            MyTextMain {
                width: infoBox.width - infoBox.leftPadding
                text: infoBox.row ? infoBox.row.title : ""
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MyTextCross {
                width: infoBox.width - infoBox.leftPadding
                text: infoBox.row ? infoBox.row.subtitle : ""
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    Component {
        id: tags
        Column {
            id: tagBox
            property var row
            property int rowIndex
            spacing: MyScale.u(10)
            MyTag {
                anchors.right: parent.right
                text: tagBox.row ? tagBox.row.duration : ""
            }
            PlaylistTag {
                anchors.right: parent.right
                tag: tagBox.row ? tagBox.row.playTag : ({})
            }
        }
    }
    Component {
        id: action
        Item {
            id: actionBox
            property var row
            property int rowIndex
            readonly property bool shown: root.ctl ? !root.ctl.isEdit : false
            implicitWidth: shown ? MyScale.u(110) : 0
            implicitHeight: MyScale.u(110)
            MyBtn {
                objectName: "biliVideoAdd"
                anchors.centerIn: parent
                visible: actionBox.shown
                svgName: "addSix"
                size: MyScale.u(90)
                tapAction: () => root.widget.addOne(actionBox.rowIndex)
            }
        }
    }

    MyList {
        id: kitList
        objectName: "biliVideoList"
        anchors.fill: parent
        store: root.ctl
        empty: root.empty
        itemLeading: WvnSongListViews.showCovers ? cover : null
        itemInfo: info
        itemTag: tags
        itemActions: action
    }
}
