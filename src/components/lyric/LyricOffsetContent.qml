import QtQuick
import Quillon
import Wavenest.Shell

// The per-song offset sheet's content: the offset control and a preview list that
// follows the playback with the offset being edited; "确定" keeps the change.
Item {
    id: root

    property WvnLyricOffsetSheet sheet: null

    component Block: MyDecoration {
        default property alias content: blockColumn.data
        width: parent ? parent.width - MyScale.u(60) : 0
        x: MyScale.u(30)
        height: blockColumn.height + MyScale.u(20)
        decoration: { MyThemeStore.theme; MyScale.factor; return MyKit.contentBlockDecoration() }
        Column {
            id: blockColumn
            x: MyScale.u(30)
            y: MyScale.u(10)
            width: parent.width - MyScale.u(60)
            spacing: MyScale.u(10)
        }
    }
    component Controls: Column {
        spacing: MyScale.u(30)
        // the playback's progress with its play and pause button
        Block {
            visible: root.sheet !== null && root.sheet.player !== null
            Row {
                width: parent.width
                spacing: MyScale.u(10)
                MyBtn {
                    id: playBtn
                    anchors.verticalCenter: parent.verticalCenter
                    isInContentBlock: true
                    svgName: root.sheet && root.sheet.playing ? "pause" : "play"
                    tapAction: () => root.sheet.playOrPause()
                }
                AudioProgress {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - playBtn.width - parent.spacing
                    player: root.sheet ? root.sheet.player : null
                }
            }
        }
        Block {
            MyTextCross {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.sheet ? root.sheet.caption : ""
                visible: text !== ""
            }
            MyCtrlBtns {
                width: parent.width
                isInContentBlock: true
                svgName: ""
                value: root.sheet ? root.sheet.offset : 0
                toText: v => root.sheet ? root.sheet.valueText : ""
                onChosen: v => {
                    if (!root.sheet)
                        return
                    if (v === null)
                        root.sheet.clearOffset()
                    else
                        root.sheet.stepOffset(v - root.sheet.offset)
                }
            }
        }
    }
    component Preview: Item {
        LyricListBase {
            anchors.fill: parent
            visible: root.sheet !== null && root.sheet.hasLines
            source: root.sheet
            enableMask: true
            topInset: Math.max(0, height / 2 - MyScale.u(150))
            bottomInset: Math.max(0, height / 2 - MyScale.u(150))
        }
        MyTextCross {
            anchors.centerIn: parent
            visible: root.sheet === null || !root.sheet.hasLines
            text: "『空空如也』"
        }
    }
    component Confirm: MyFullBtn {
        text: "确定"
        tapAction: () => { if (root.sheet) root.sheet.confirm(); MySheets.back() }
    }

    MyAdaptiveVHLayout {
        anchors.fill: parent
        columnBody: Column {
            Controls { width: parent.width }
            Preview { width: parent.width; height: parent.height - y - confirmA.height - MyScale.u(30) }
            Confirm { id: confirmA; width: parent.width }
        }
        rowBody: Item {
            Controls { width: parent.width; anchors.verticalCenter: parent.verticalCenter }
            Confirm { width: parent.width; anchors.bottom: parent.bottom; anchors.bottomMargin: MyScale.u(30) }
        }
        rowSBody: Preview {}
    }

    // bring the preview to the current line once the sheet is laid out
    Timer {
        id: recentre
        interval: 350
        onTriggered: if (root.sheet) root.sheet.toCurrentLine()
    }
    Component.onCompleted: recentre.start()
}
