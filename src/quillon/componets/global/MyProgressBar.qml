import QtQuick
import Quillon

// A fill of a progress track: `length` of the width (clamped to 0..1), 30 units
// high, glowing; a new length glides there over 200 ms when animations reach Low (or
// as `animated` says), a new track width applies at once.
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
        // the share is what glides, not the width: a width animated through a layout
        // change (the page opening, a resize) repaints the glow at every step
        property real share: MyKit.fraction(root.length)
        Behavior on share { enabled: root.animate; NumberAnimation { duration: 200 } }
        height: parent.height
        width: root.width * share
        decoration: {
            MyThemeStore.theme
            return MyKit.progressFillDecoration(root.color, root.gradient)
        }
    }
}
