import QtQuick
import Quillon

// Loading placeholders of the list framework: `count` rows 220 units high (a
// picture square, two bars, a small square) in the theme's placeholder colour,
// under a sweep from the shimmer base colour to its highlight colour.
Item {
    id: root

    property int count: MyListSizes.shimmerRows
    property Component header: null
    property real insetLeft: MyScale.u(MyListSizes.bodyInset)
    property real insetTop: MyScale.u(MyListSizes.bodyInset)
    property real insetRight: MyScale.u(MyListSizes.bodyInset)

    readonly property real rowHeight: MyScale.u(MyListSizes.listItemHeight)
    readonly property color shape: MyThemeStore.theme.shimmerItemColor

    clip: true
    implicitHeight: insetTop + rowHeight * (count + (header ? 1 : 0))

    Column {
        id: rows
        x: root.insetLeft
        y: root.insetTop
        width: root.width - root.insetLeft - root.insetRight
        Loader {
            active: root.header !== null
            visible: active
            width: rows.width
            height: active ? root.rowHeight : 0
            sourceComponent: root.header
        }
        Repeater {
            model: root.count
            Item {
                width: rows.width
                height: root.rowHeight
                Rectangle {
                    id: pic
                    anchors.verticalCenter: parent.verticalCenter
                    width: MyScale.u(MyListSizes.listLeadingSize)
                    height: width
                    radius: MyScale.r(35)
                    color: root.shape
                }
                Column {
                    x: pic.width + 20
                    width: parent.width - x - 20 - tail.width
                    height: parent.height
                    topPadding: (height - 2 * bar.height) / 3
                    spacing: topPadding
                    Rectangle { id: bar; width: parent.width / 3; height: root.rowHeight / 3; radius: MyScale.r(15); color: root.shape }
                    Rectangle { width: parent.width * 3 / 4; height: root.rowHeight / 3; radius: MyScale.r(15); color: root.shape }
                }
                Rectangle {
                    id: tail
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: root.rowHeight / 2
                    height: width
                    radius: MyScale.r(20)
                    color: root.shape
                }
            }
        }
    }

    // the sweep: a band of the highlight colour moving across
    Rectangle {
        id: sweep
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
            from: -sweep.width
            to: root.width
            duration: 1500
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
