import QtQuick
import Quillon

// Placeholders of the simple list: `count` rows 220 units high (a picture square and
// two bars) in the placeholder colour under the shimmer sweep.
Item {
    id: root
    property int count: 4
    readonly property real rowHeight: MyScale.u(220)
    readonly property color shape: MyThemeStore.theme.shimmerItemColor

    clip: true
    implicitWidth: MyScale.u(900)
    implicitHeight: rowHeight * count

    Column {
        width: parent.width
        Repeater {
            model: root.count
            Item {
                width: root.width
                height: root.rowHeight
                Rectangle {
                    id: pic
                    anchors.verticalCenter: parent.verticalCenter
                    width: MyScale.u(160)
                    height: width
                    radius: MyScale.r(35)
                    color: root.shape
                }
                Column {
                    x: pic.width + MyScale.u(50)
                    width: parent.width - x
                    height: parent.height
                    topPadding: (height - 2 * bar.height) / 3
                    spacing: topPadding
                    Rectangle { id: bar; width: parent.width / 2; height: root.rowHeight / 3; radius: MyScale.r(15); color: root.shape }
                    Rectangle { width: parent.width * 4 / 5; height: root.rowHeight / 3; radius: MyScale.r(15); color: root.shape }
                }
            }
        }
    }
    Rectangle {
        width: root.width / 3
        height: root.height
        opacity: 0.6
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: MyThemeStore.theme.shimmerHighlightColor }
            GradientStop { position: 1; color: "transparent" }
        }
        NumberAnimation on x {
            from: -root.width / 3; to: root.width; duration: 1500; loops: Animation.Infinite
            running: root.visible
        }
    }
}
