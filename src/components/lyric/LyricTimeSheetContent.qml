import QtQuick
import Quillon
import Wavenest.Shell

// The sheet "修改时间": wheels of hours, minutes and seconds, the millisecond row
// ("-100", the framed milliseconds that open an input, "+100") and the buttons.
// Narrow: one column; wide: the wheels left, the two rows right.
Item {
    id: root
    property WvnLyricTimeSheet sheet: null

    Component {
        id: wheels
        Item {
            MyTimePicker {
                objectName: "lyricTimeWheels"
                anchors.centerIn: parent
                height: Math.min(parent.height, MyScale.u(600))
                initialSeconds: root.sheet ? root.sheet.startSeconds : 0
                onChanged: s => root.sheet.setWheels(s)
            }
        }
    }
    Component {
        id: msRow
        Row {
            id: row
            height: MyScale.u(200)
            readonly property real gap: Math.max(0, (width - minus.width - box.width - plus.width) / 4)
            leftPadding: gap
            spacing: gap
            MyBtn {
                id: minus
                objectName: "lyricTimeMinus"
                anchors.verticalCenter: parent.verticalCenter
                text: "-100"
                shadow: true
                tapAction: () => root.sheet.minus100()
            }
            Rectangle {
                id: box
                objectName: "lyricTimeMs"
                anchors.verticalCenter: parent.verticalCenter
                width: msText.implicitWidth + MyScale.u(60)
                height: msText.implicitHeight + MyScale.u(30)
                radius: MyScale.r(5)
                color: "transparent"
                border.width: 1
                border.color: MyThemeStore.theme.accentColor
                MyTextCross {
                    id: msText
                    anchors.centerIn: parent
                    rFontSize: 50
                    text: root.sheet ? root.sheet.msText : ""
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.sheet.editMs()
                }
            }
            MyBtn {
                id: plus
                objectName: "lyricTimePlus"
                anchors.verticalCenter: parent.verticalCenter
                text: "+100"
                shadow: true
                tapAction: () => root.sheet.plus100()
            }
        }
    }
    Component {
        id: btnRow
        Row {
            height: MyScale.u(150)
            readonly property real gap: Math.max(0, (width - cancelBtn.width - okBtn.width) / 3)
            leftPadding: gap
            spacing: gap
            MyBtn {
                id: cancelBtn
                objectName: "lyricTimeCancel"
                anchors.verticalCenter: parent.verticalCenter
                text: " 取消 "
                shadow: true
                tapAction: () => root.sheet.cancel()
            }
            MyBtn {
                id: okBtn
                objectName: "lyricTimeConfirm"
                anchors.verticalCenter: parent.verticalCenter
                text: " 确定 "
                selected: true
                tapAction: () => root.sheet.confirm()
            }
        }
    }
    MyAdaptiveVHLayout {
        anchors.fill: parent
        columnBody: Component {
            Column {
                Loader { width: parent.width; height: parent.height - ms.height - btns.height; sourceComponent: wheels }
                Loader { id: ms; width: parent.width; sourceComponent: msRow }
                Loader { id: btns; width: parent.width; sourceComponent: btnRow }
            }
        }
        rowBody: wheels
        rowSBody: Component {
            Column {
                readonly property real gap: Math.max(0, (height - ms.height - btns.height) / 3)
                topPadding: gap
                spacing: gap
                Loader { id: ms; width: parent.width; sourceComponent: msRow }
                Loader { id: btns; width: parent.width; sourceComponent: btnRow }
            }
        }
    }
}
