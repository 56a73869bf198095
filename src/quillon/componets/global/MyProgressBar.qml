import QtQuick
import Quillon

// A fill of a progress track: `length` of the width (clamped to 0..1), 30 units
// high, glowing; its width animates over 200 ms when animations reach Low (or as
// `animated` says).
Item {
    id: root

    property real length: 0
    property var color: null
    property var gradient: null
    property var animated: null
    readonly property bool animate: animated !== null ? animated : MyLayout.animated(MyLayout.Low)

    width: parent ? parent.width : 0
    height: MyScale.u(30)
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined

    MyDecoration {
        objectName: "fill"
        height: parent.height
        width: root.width * MyKit.fraction(root.length)
        decoration: {
            MyThemeStore.theme
            return MyKit.progressFillDecoration(root.color, root.gradient)
        }
        Behavior on width { enabled: root.animate; NumberAnimation { duration: 200 } }
    }
}
