import QtQuick
import Quillon
import Wavenest.Shell

// The parts of one video over a BiliSonglist: "P" and the part number, the part's
// title over its duration, and the "addSix" button when the list has that action.
Item {
    id: root

    // a BiliSonglist
    property QtObject parts: null
    readonly property MyListBaseStore ctl: parts ? parts.list : null
    property alias list: kitList

    Component {
        id: leading
        Item {
            id: leadBox
            property var row
            property int rowIndex
            implicitWidth: MyScale.u(120)
            implicitHeight: label.implicitHeight
            MyTextMain {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: leadBox.row ? leadBox.row.pLabel : ""
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    Component {
        id: info
        Column {
            id: infoBox
            property var row
            property int rowIndex
            spacing: MyScale.u(10)
            MyTextMain {
                width: infoBox.width
                text: infoBox.row ? infoBox.row.part : ""
                font.weight: Font.Normal
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MyTextCross {
                width: infoBox.width
                text: infoBox.row ? infoBox.row.duration : ""
                horizontalAlignment: Text.AlignHCenter
                maximumLineCount: 1
            }
        }
    }
    Component {
        id: action
        Item {
            id: actionBox
            property var row
            property int rowIndex
            implicitWidth: MyScale.u(110)
            implicitHeight: MyScale.u(110)
            MyBtn {
                objectName: "biliPartAdd"
                anchors.centerIn: parent
                svgName: "addSix"
                size: MyScale.u(90)
                tapAction: () => root.parts.tapAction(actionBox.rowIndex)
            }
        }
    }

    MyList {
        id: kitList
        objectName: "biliPartList"
        anchors.fill: parent
        store: root.ctl
        itemLeading: leading
        itemInfo: info
        itemActions: root.parts && root.parts.hasActions ? action : null
    }
}
