import QtQuick
import Quillon

// A full-width block in the content-button colour (70 % over a window background),
// corners of 50 units; callers put a tap detector around it.
Item {
    id: root

    property var margin: [0, 0, 0, 0]   // left, right, bottom, top in units
    property var padding: [40, 40, 0, 0] // left, right, bottom, top in units
    property real blockHeight: MyScale.u(160)
    default property alias content: holder.data

    implicitWidth: MyScale.u(600)
    implicitHeight: blockHeight + MyScale.u(margin[2] + margin[3])

    MyDecoration {
        x: MyScale.u(root.margin[0])
        y: MyScale.u(root.margin[3])
        width: root.width - MyScale.u(root.margin[0] + root.margin[1])
        height: root.blockHeight
        decoration: { MyThemeStore.theme; MyScale.factor; return MyKit.contentButtonDecoration() }
        Item {
            id: holder
            anchors.fill: parent
            anchors.leftMargin: MyScale.u(root.padding[0])
            anchors.rightMargin: MyScale.u(root.padding[1])
            anchors.bottomMargin: MyScale.u(root.padding[2])
            anchors.topMargin: MyScale.u(root.padding[3])
        }
    }
}
