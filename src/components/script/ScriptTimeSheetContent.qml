import QtQuick
import Quillon
import Wavenest.Shell

// The time of a Seek trigger or work: the player's position now, or the wheels.
// Narrow: one column; wide: side by side.
Item {
    id: root
    property WvnScriptTimeSheet sheet: null
    readonly property bool wide: width > height

    Column {
        id: now
        width: root.wide ? root.width / 2 : root.width
        spacing: MyScale.u(30)
        topPadding: MyScale.u(50)
        MyTextMain {
            anchors.horizontalCenter: parent.horizontalCenter
            rFontSize: 60
            text: root.sheet ? root.sheet.positionText : ""
        }
        MyBtn {
            objectName: "scriptUsePosition"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "使用当前播放位置"
            shadow: true
            tapAction: () => root.sheet.usePlayerPosition()
        }
    }
    Item {
        x: root.wide ? root.width / 2 : 0
        y: root.wide ? 0 : now.height
        width: root.wide ? root.width / 2 : root.width
        height: root.wide ? root.height : root.height - now.height
        MyTimePicker {
            objectName: "scriptTimeWheels"
            anchors.centerIn: parent
            height: Math.min(parent.height, MyScale.u(600))
            onChanged: s => root.sheet.setWheels(s)
        }
    }
}
