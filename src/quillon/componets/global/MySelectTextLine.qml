import QtQuick
import Quillon

// A tab-like text 100 units high: main text at 45 when selected, else secondary, and
// an underline bar 100 by 12 units in the accent colour when selected.
Item {
    id: root
    property string text: ""
    property bool isSelect: false
    signal tapped()

    // rounded up: a width of the text's exact fraction elides it
    implicitWidth: Math.ceil(label.implicitWidth) + 2 * MyScale.u(25) + 2
    implicitHeight: MyScale.u(100)

    MyTextMain {
        id: label
        visible: root.isSelect
        x: MyScale.u(25)
        width: parent.width - 2 * MyScale.u(25)
        height: MyScale.u(70)
        text: root.text
        rFontSize: 45
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    MyTextCross {
        visible: !root.isSelect
        x: MyScale.u(25)
        width: parent.width - 2 * MyScale.u(25)
        height: MyScale.u(70)
        text: root.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: MyScale.u(80)
        width: MyScale.u(100)
        height: MyScale.u(12)
        radius: MyScale.r(6)
        color: root.isSelect ? MyThemeStore.theme.accentColor : "transparent"
    }
    MyGestureDetector { anchors.fill: parent; onTapped: root.tapped() }
}
