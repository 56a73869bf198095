import QtQuick
import Quillon

// A sheet's panel: corners of 70 units, the bottom two square on the window's edge.
Item {
    id: root
    property color color: MyThemeStore.theme.bottomSheetColor
    property bool squareBottom: false
    implicitWidth: MyScale.u(600)
    implicitHeight: MyScale.u(400)
    Rectangle {
        anchors.fill: parent
        radius: MyScale.r(70)
        color: root.color
    }
    Rectangle {
        visible: root.squareBottom
        anchors.bottom: parent.bottom
        width: parent.width
        height: Math.min(parent.height / 2, MyScale.r(70))
        color: root.color
    }
}
