import QtQuick
import Quillon
import Wavenest.Shell

// The parts of one video of the batch import: each part ticked or not ("P" and its
// number, its title and duration), then " 取消 " and " 确定 ".
Item {
    id: root
    // a BiliBatchParts
    property QtObject parts: null

    ListView {
        id: list
        objectName: "batchPartsList"
        width: root.width
        height: root.height - buttons.height
        clip: true
        model: root.parts ? root.parts.rows : null
        delegate: Item {
            id: row
            required property int index
            required property string lead
            required property string title
            required property string duration
            required property bool ticked
            width: list.width
            height: MyScale.u(150)
            objectName: "batchPart_" + index
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.parts.tap(row.index)
            }
            MySwitchBool {
                id: tick
                anchors { left: parent.left; leftMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                width: MyScale.u(140)
                height: MyScale.u(75)
                value: row.ticked
                tapAction: () => root.parts.tap(row.index)
            }
            MyTextCross {
                id: leadText
                anchors { left: tick.right; leftMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                width: MyScale.u(100)
                text: row.lead
            }
            Column {
                anchors { left: leadText.right; right: parent.right; rightMargin: MyScale.u(30); verticalCenter: parent.verticalCenter }
                spacing: MyScale.u(8)
                MyTextMain { width: parent.width; text: row.title; elide: Text.ElideRight }
                MyTextCross { width: parent.width; text: row.duration; elide: Text.ElideRight }
            }
        }
    }

    Row {
        id: buttons
        x: (root.width - width) / 2
        y: root.height - height
        height: MyScale.u(150)
        spacing: MyScale.u(40)
        MyBtn {
            objectName: "batchPartsCancel"
            anchors.verticalCenter: parent.verticalCenter
            text: " 取消 "
            tapAction: () => root.parts.cancel()
        }
        MyBtn {
            objectName: "batchPartsConfirm"
            anchors.verticalCenter: parent.verticalCenter
            selected: true
            text: " 确定 "
            tapAction: () => root.parts.confirm()
        }
    }
}
