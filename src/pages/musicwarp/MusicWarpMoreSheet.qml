import QtQuick
import Quillon
import Wavenest.Shell

// A stepper sheet of the more-actions page (volume, speed, pitch, seek step): the
// value follows the player while the sheet is open; the pitch adds its two voices.
Item {
    id: root

    property MusicWarpMoreSheet sheet: null

    implicitHeight: column.height + MyScale.u(60)

    Column {
        id: column
        y: MyScale.u(30)
        width: parent.width
        spacing: MyScale.u(30)
        MyCtrlBtns {
            objectName: "moreStepper"
            width: parent.width
            svgName: root.sheet ? root.sheet.svgName : ""
            interval: root.sheet ? root.sheet.interval : 1
            littleInterval: root.sheet ? root.sheet.littleInterval : 0.1
            value: root.sheet ? root.sheet.value : 0
            toText: v => root.sheet ? root.sheet.valueText : ""
            onChosen: v => { if (root.sheet) root.sheet.choose(v) }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScale.u(50)
            visible: presets.count > 0
            Repeater {
                id: presets
                model: root.sheet ? root.sheet.presets : []
                MyBtn {
                    required property var modelData
                    text: modelData.text
                    shadow: true
                    tapAction: () => root.sheet.choose(modelData.value)
                }
            }
        }
    }
}
