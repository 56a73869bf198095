import QtQuick
import Quillon

// An icon of the program ("assets/svg/<name>.svg") in a square of `size`, tinted with
// `color` (the kit's icon grey when none is given).
Item {
    id: root

    property string name
    property real size: MyScale.u(64)
    property var color: null
    property bool cover: false

    implicitWidth: size
    implicitHeight: size

    MySvgPainter {
        anchors.fill: parent
        source: root.name === "" ? "" : "svg/" + root.name
        tint: MySvgPainter.SourceIn
        color: root.color ? root.color : MyKit.defaultIconColor
        cover: root.cover
    }
}
