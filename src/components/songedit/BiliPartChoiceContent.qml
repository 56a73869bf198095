import QtQuick
import Quillon
import Wavenest.Shell

// "选择bili歌曲": the video's parts, the switch that takes the part's information, and
// " 取消 " / " 确定 " (offered once a part is chosen).
Item {
    id: root
    // a BiliPartChoice
    property QtObject choice: null

    BiliSongList {
        objectName: "partChoiceList"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: switchRow.top }
        parts: root.choice ? root.choice.parts : null
    }
    Item {
        id: switchRow
        anchors { left: parent.left; right: parent.right; bottom: buttons.top }
        height: MyScale.u(150)
        MyTextMain {
            anchors { left: parent.left; leftMargin: MyScale.u(30); verticalCenter: parent.verticalCenter }
            text: "导入选择的歌曲信息"
        }
        MySwitchBool {
            objectName: "partChoiceLoadInfo"
            anchors { right: parent.right; rightMargin: MyScale.u(30); verticalCenter: parent.verticalCenter }
            value: root.choice ? root.choice.loadInfo : true
            tapAction: () => root.choice.loadInfo = !root.choice.loadInfo
        }
        MouseArea {
            anchors.fill: parent
            z: -1
            onClicked: root.choice.loadInfo = !root.choice.loadInfo
        }
    }
    Row {
        id: buttons
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        height: MyScale.u(150)
        spacing: MyScale.u(60)
        MyBtn {
            objectName: "partChoiceCancel"
            anchors.verticalCenter: parent.verticalCenter
            text: " 取消 "
            tapAction: () => root.choice.cancel()
        }
        MyBtn {
            objectName: "partChoiceConfirm"
            anchors.verticalCenter: parent.verticalCenter
            text: " 确定 "
            selected: true
            tapAction: root.choice && root.choice.canConfirm ? () => root.choice.confirm() : null
        }
    }
}
