import QtQuick
import Quillon

// A heading in the heading colour on a soft marker stroke painted across the whole
// width, 16 units above the bottom; an optional picture leads it.
Item {
    id: root

    property string text
    property int rFontSize: 60
    property int sideSpacing: 20
    property int textAlign: Text.AlignLeft
    property string leaderSvgImg: ""

    // from the text's own width, not the row's: the row's follows this item's width,
    // and a heading sized from its content would shrink to nothing
    readonly property real leaderWidth: leaderSvgImg !== "" ? MyScale.u(80) : 0
    // rounded up: at a fractional scale a label given exactly its implicit width may elide
    implicitWidth: Math.ceil(label.implicitWidth) + 1 + leaderWidth + MyScale.u(sideSpacing)
    implicitHeight: Math.max(row.implicitHeight, MyScale.u(56))

    Rectangle {
        width: parent.width
        height: MyScale.u(40)
        radius: height / 2
        y: parent.height - MyScale.u(16) - height / 2
        color: MyKit.innerLineColor
    }

    Row {
        id: row
        x: root.textAlign === Text.AlignLeft ? MyScale.u(root.sideSpacing) / 2
            : root.textAlign === Text.AlignRight ? root.width - width - MyScale.u(root.sideSpacing) / 2
            : (root.width - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        spacing: MyScale.u(10)

        MySvgImage {
            visible: root.leaderSvgImg !== ""
            name: root.leaderSvgImg
            size: MyScale.u(70)
            nightDimming: false
            anchors.verticalCenter: parent.verticalCenter
        }
        MyTextMain {
            id: label
            text: root.text
            rFontSize: root.rFontSize
            color: MyThemeStore.theme.textInnerLineColor
            maximumLineCount: 1
            width: Math.max(0, Math.min(Math.ceil(implicitWidth) + 1, root.width - MyScale.u(root.sideSpacing) - root.leaderWidth))
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
