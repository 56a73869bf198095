import QtQuick
import Quillon

// A value stepper: down by interval and littleInterval, the value (a tap asks for
// the default: chosen(null)), up by littleInterval and interval. The caller clamps.
Item {
    id: root

    property real value: 0
    property var toText: v => String(v)
    property real interval: 1
    property real littleInterval: 0.1
    property bool isInContentBlock: false
    property string svgName: "speed"

    signal chosen(var value)

    implicitWidth: MyScale.u(1000)
    implicitHeight: MyScale.u(200)

    MyScrollView {
        anchors.fill: parent
        axis: Qt.Horizontal
        centered: true
        spacing: MyScale.u(50)

        MyBtn { svgName: "subtract"; tapAction: () => root.chosen(root.value - root.interval) }
        MyBtn { svgName: "subtract_circle"; tapAction: () => root.chosen(root.value - root.littleInterval) }
        MyBtn {
            objectName: "stepperValue"
            svgName: root.svgName
            text: root.toText(root.value)
            shadow: true
            isInContentBlock: root.isInContentBlock
            tapAction: () => root.chosen(null)
        }
        MyBtn { svgName: "add_circle"; tapAction: () => root.chosen(root.value + root.littleInterval) }
        MyBtn { svgName: "addtion"; tapAction: () => root.chosen(root.value + root.interval) }
    }
}
