import QtQuick
import Quillon

// A list-like choice row 150 units high: selected, a block with the accent bar and
// main text; else secondary text at 50 set 46 units in, so the text keeps its place.
Item {
    id: root
    property real itemWidth: MyScale.u(600)
    property string text: ""
    property bool isSelect: false
    signal tapped()

    implicitWidth: itemWidth
    implicitHeight: MyScale.u(150)

    Rectangle {
        visible: root.isSelect
        y: MyScale.u(15)
        width: parent.width
        height: parent.height - 2 * MyScale.u(15)
        radius: MyScale.r(20)
        color: MyThemeStore.theme.bgColor
        Rectangle {
            x: MyScale.u(15)
            anchors.verticalCenter: parent.verticalCenter
            width: MyScale.u(16)
            height: MyScale.u(75)
            radius: MyScale.r(10)
            color: MyKit.accentChipColor
        }
    }
    MyTextMain {
        visible: root.isSelect
        x: MyScale.u(15 + 16 + 30)
        width: parent.width - x - MyScale.u(15)
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    MyTextCross {
        visible: !root.isSelect
        x: MyScale.u(46)
        width: parent.width - x
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        rFontSize: 50
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    MyGestureDetector { anchors.fill: parent; onTapped: root.tapped() }
}
