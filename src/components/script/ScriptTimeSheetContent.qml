import QtQuick
import Quillon
import Wavenest.Shell

// The time of a Seek trigger or work: the playing song's progress (draggable, with its
// play and pause button) and "使用当前播放位置", or the wheels of hours, minutes and
// seconds. Narrow: one column; wide: side by side in halves.
Item {
    id: root
    property WvnScriptTimeSheet sheet: null
    // the view's layout: side by side in a wide one
    property bool isColumn: MyLayout.isColumn
    readonly property bool wide: !isColumn

    Column {
        id: now
        width: root.wide ? root.width / 2 : root.width
        y: root.wide ? Math.max(0, (root.height - height) / 2) : 0
        spacing: MyScale.u(10)
        MySettingContentBlock {
            width: parent.width
            margin: [30, 30, 30, 20]
            padding: [20, 20, 30, 20]
            Row {
                width: parent.width
                spacing: MyScale.u(10)
                MyBtn {
                    id: playBtn
                    objectName: "scriptTimePlay"
                    anchors.verticalCenter: parent.verticalCenter
                    isInContentBlock: true
                    svgName: WvnNowPlaying.playing ? "pause" : "play"
                    tapAction: () => WvnNowPlaying.playOrPause()
                }
                AudioProgress {
                    objectName: "scriptTimeProgress"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - playBtn.width - parent.spacing
                }
            }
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
        y: root.wide ? 0 : now.height + MyScale.u(30)
        width: root.wide ? root.width / 2 : root.width
        height: root.wide ? root.height : root.height - y
        MyTimePicker {
            objectName: "scriptTimeWheels"
            anchors.centerIn: parent
            height: Math.min(parent.height, MyScale.u(600))
            onChanged: s => root.sheet.setWheels(s)
        }
    }
}
