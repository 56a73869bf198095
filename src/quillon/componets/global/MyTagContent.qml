import QtQuick
import Quillon

// A chip in the theme's highlight colour holding main text.
Item {
    id: root

    property string text
    property int rFontSize: 36
    property var fixedWidth: null
    property var margin: [0, 0, 0, 0] // left, right, bottom, top in units

    implicitWidth: chip.width + MyScale.u(margin[0] + margin[1])
    implicitHeight: chip.height + MyScale.u(margin[2] + margin[3])

    MyDecoration {
        id: chip
        x: MyScale.u(root.margin[0])
        y: MyScale.u(root.margin[3])
        width: root.fixedWidth !== null ? root.fixedWidth : label.implicitWidth + MyScale.u(30)
        height: label.implicitHeight + MyScale.u(14)
        decoration: { MyThemeStore.theme; MyScale.factor; return MyKit.tagContentDecoration() }
        MyTextMain {
            id: label
            anchors.centerIn: parent
            width: Math.min(implicitWidth, chip.width - MyScale.u(30))
            text: root.text
            rFontSize: root.rFontSize
            maximumLineCount: 1
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
