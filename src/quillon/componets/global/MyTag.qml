import QtQuick
import Quillon

// A small accent chip: secondary text in white, an optional leading icon, 7 units of
// margin on its right by default.
Item {
    id: root

    property string text
    property string leadSvg: ""
    property int rFontSize: 34
    property var fixedWidth: null
    property var margin: [0, 7, 0, 0] // left, right, bottom, top in units

    implicitWidth: chip.width + MyScale.u(margin[0] + margin[1])
    implicitHeight: chip.height + MyScale.u(margin[2] + margin[3])

    MyDecoration {
        id: chip
        x: MyScale.u(root.margin[0])
        y: MyScale.u(root.margin[3])
        width: root.fixedWidth !== null ? root.fixedWidth : row.implicitWidth + MyScale.u(20)
        height: row.implicitHeight + MyScale.u(10)
        decoration: { MyScale.factor; return MyKit.tagDecoration() }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: root.leadSvg !== "" && root.text !== "" ? MyScale.u(7) : 0
            width: Math.min(implicitWidth, chip.width - MyScale.u(20))
            MySvg {
                visible: root.leadSvg !== ""
                name: root.leadSvg
                size: MyScale.u(30)
                color: MyKit.onAccentColor
                anchors.verticalCenter: parent.verticalCenter
            }
            MyTextCross {
                visible: root.text !== ""
                text: root.text
                rFontSize: root.rFontSize
                color: MyKit.onAccentColor
                maximumLineCount: 1
                horizontalAlignment: Text.AlignHCenter
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
