import QtQuick
import Quillon
import Wavenest.Shell

// The sleep timer's sheet: quick lengths, the running timer with its two switches,
// and a picked length of hours and minutes with "确 定". One scrolling column in a
// tall view; in a wide view the quick lengths and switches left, the picker right.
Item {
    id: root

    // the layout by the view's proportions; the sheet gallery sets it to show both
    property bool isColumn: MyLayout.isColumn
    readonly property MyClockingSheet clock: MyClockingSheet {}
    Component.onCompleted: clock.start()

    // the running timer's line and the two switches
    component TimerBlock: MySettingContentBlock {
        margin: [50, 20, 50, 20]
        Column {
            width: parent.width
            Item {
                objectName: "clockingRunning"
                visible: root.clock.running
                width: parent.width
                height: visible ? MyScale.u(160) : 0
                MyTextMain {
                    anchors.left: parent.left
                    anchors.right: cancelBtn.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.clock.runningText
                    rFontSize: 50
                    elide: Text.ElideRight
                }
                MyBtn {
                    id: cancelBtn
                    objectName: "clockingCancel"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: " 取消 "
                    shadow: true
                    isInContentBlock: true
                    tapAction: () => root.clock.cancelRunning()
                }
            }
            // the kit's setting rows: titles wrap in a narrow sheet
            MySettingRow {
                objectName: "clockingWait"
                width: parent.width
                isInContent: true
                row: ({ title: "播放完整首歌再停止", infoCross: "", leaderSvgName: "", leaderSvgImg: "",
                        trailing: MySettingTrailing.Switch, trailingText: "",
                        switchValue: root.clock.waitSongComplete, isTrailingInTitle: false, isEnable: true })
                onTapped: root.clock.setWaitSongComplete(!root.clock.waitSongComplete)
            }
            MySettingRow {
                objectName: "clockingSleep"
                width: parent.width
                isInContent: true
                row: ({ title: "睡眠模式", infoCross: "逐渐降低播放速度助眠", leaderSvgName: "", leaderSvgImg: "",
                        trailing: MySettingTrailing.Switch, trailingText: "",
                        switchValue: root.clock.sleepMode, isTrailingInTitle: false, isEnable: true })
                onTapped: root.clock.setSleepMode(!root.clock.sleepMode)
            }
        }
    }

    component QuickChoices: ListView {
        objectName: "clockingQuick"
        height: MyScale.u(200)
        orientation: ListView.Horizontal
        spacing: MyScale.u(50)
        leftMargin: MyScale.u(50)
        rightMargin: MyScale.u(50)
        clip: true
        model: root.clock.quickChoices
        delegate: MyBtn {
            required property var modelData
            y: (MyScale.u(200) - height) / 2
            text: modelData.text
            shadow: true
            tapAction: () => root.clock.choose(modelData.seconds)
        }
    }

    component Picker: Item {
        height: MyScale.u(600)
        MyTimePicker {
            anchors.horizontalCenter: parent.horizontalCenter
            height: parent.height
            hoursMinutes: true
            initialSeconds: 0
            onChanged: s => root.clock.pick(s)
        }
    }

    component ConfirmBtn: MyFullBtn {
        objectName: "clockingConfirm"
        text: "确 定"
        margin: [50, 50, 30, 30]
        tapAction: () => root.clock.confirm()
    }

    // tall view
    Item {
        anchors.fill: parent
        visible: root.isColumn
        Flickable {
            id: columnScroll
            width: parent.width
            height: parent.height - columnConfirm.height
            contentHeight: columnBody.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: columnBody
                width: columnScroll.width
                TimerBlock { width: parent.width }
                QuickChoices { width: parent.width }
                Picker { width: parent.width }
            }
        }
        ConfirmBtn {
            id: columnConfirm
            anchors.bottom: parent.bottom
            width: parent.width
        }
    }

    // wide view
    Row {
        anchors.fill: parent
        visible: !root.isColumn
        Flickable {
            id: rowScroll
            width: parent.width / 2
            height: parent.height
            contentHeight: rowLeft.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: rowLeft
                width: rowScroll.width
                Item { width: 1; height: MyScale.u(30) }
                QuickChoices { width: parent.width }
                TimerBlock { width: parent.width }
            }
        }
        Item {
            width: parent.width / 2
            height: parent.height
            Picker {
                width: parent.width
                anchors.bottom: rowConfirm.top
                anchors.top: parent.top
            }
            ConfirmBtn {
                id: rowConfirm
                anchors.bottom: parent.bottom
                width: parent.width
            }
        }
    }
}
