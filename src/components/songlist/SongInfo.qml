import QtQuick
import Quillon

// A song row's text: the name on one line; under it the kind tag of its first
// source and the artist.
Column {
    id: root
    property var row
    property int rowIndex
    leftPadding: MyScale.u(30)
    spacing: MyScale.u(10)
    MyTextMain {
        width: root.width - root.leftPadding
        text: root.row ? root.row.name : ""
        elide: Text.ElideRight
        maximumLineCount: 1
        font.weight: Font.Normal
    }
    Row {
        width: root.width - root.leftPadding
        spacing: MyScale.u(6)
        MyTag {
            id: tag
            visible: root.row ? (root.row.linked || root.row.tag !== "") : false
            anchors.verticalCenter: parent.verticalCenter
            text: root.row ? root.row.tag : ""
            leadSvg: root.row && root.row.linked ? "link" : ""
        }
        MyTextCross {
            width: parent.width - (tag.visible ? tag.width + parent.spacing : 0)
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
            text: root.row ? root.row.artist : ""
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
