import QtQuick
import Quillon

// Loading animations of the kit in one colour: "rotating" (four dots turning),
// "three" (three dots turning) or "wave" (a staggered wave of dots).
Item {
    id: root

    property string kind: "rotating"
    property color color: MyThemeStore.theme.accentColor
    property real size: MyScale.u(128)
    readonly property int count: kind === "three" ? 3 : kind === "wave" ? 5 : 4
    readonly property real dot: kind === "wave" ? size / 7 : size / 5

    implicitWidth: size
    implicitHeight: size

    Item {
        id: wheel
        visible: root.kind !== "wave"
        anchors.centerIn: parent
        width: root.size * 0.7
        height: width
        Repeater {
            model: root.kind === "wave" ? 0 : root.count
            Rectangle {
                required property int index
                readonly property real angle: index * 2 * Math.PI / root.count - Math.PI / 2
                width: root.dot * (1 - index * 0.12)
                height: width
                radius: width / 2
                color: root.color
                x: wheel.width / 2 + Math.cos(angle) * (wheel.width - root.dot) / 2 - width / 2
                y: wheel.height / 2 + Math.sin(angle) * (wheel.height - root.dot) / 2 - height / 2
            }
        }
        RotationAnimation on rotation {
            running: wheel.visible && root.visible
            from: 0
            to: 360
            duration: 1200
            loops: Animation.Infinite
        }
    }

    Row {
        visible: root.kind === "wave"
        anchors.centerIn: parent
        spacing: root.dot / 2
        Repeater {
            model: root.kind === "wave" ? root.count : 0
            Rectangle {
                id: waveDot
                required property int index
                width: root.dot
                height: root.dot
                radius: width / 2
                color: root.color
                y: 0
                SequentialAnimation on y {
                    running: root.visible
                    loops: Animation.Infinite
                    PauseAnimation { duration: waveDot.index * 120 }
                    NumberAnimation { from: 0; to: -root.dot; duration: 300; easing.type: Easing.OutQuad }
                    NumberAnimation { from: -root.dot; to: 0; duration: 300; easing.type: Easing.InQuad }
                    PauseAnimation { duration: (root.count - waveDot.index) * 120 }
                }
            }
        }
    }
}
