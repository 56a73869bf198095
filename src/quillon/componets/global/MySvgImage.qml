import QtQuick
import Quillon

// A picture of the program ("assets/svg/img/<name>.svg"), untinted except that a
// night theme dims it when night dimming applies (the flag, else the theme store's).
Item {
    id: root

    property string name
    property real size: MyScale.u(64)
    property var nightDimming: null
    property bool cover: false
    readonly property var dim: {
        MyThemeStore.theme
        MyThemeStore.imageForegroundColor
        return MyKit.svgImageTint(root.nightDimming)
    }

    implicitWidth: size
    implicitHeight: size

    MySvgPainter {
        anchors.fill: parent
        source: root.name === "" ? "" : "svg/img/" + root.name
        tint: root.dim ? MySvgPainter.SourceAtop : MySvgPainter.None
        color: root.dim ? root.dim : "transparent"
        cover: root.cover
    }
}
