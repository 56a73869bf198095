import QtQuick
import Quillon

// One line that scrolls endlessly when it does not fit: 1 s before the first
// movement, 3 s between passes, ten spaces between one copy and the next. A line that
// fits stands where `alignment` puts it (left, centre or right).
Item {
    id: root

    property string text
    property int rFontSize: 0
    property var textStyle: null
    property real velocity: MyKit.marqueeVelocityMiddle
    property bool centered: false
    property int alignment: centered ? Qt.AlignHCenter : Qt.AlignLeft

    readonly property bool moving: first.implicitWidth > width && width > 0
    implicitHeight: first.implicitHeight
    clip: true

    Row {
        id: line
        x: root.moving ? 0
           : root.alignment & Qt.AlignHCenter ? (root.width - first.implicitWidth) / 2
           : root.alignment & Qt.AlignRight ? root.width - first.implicitWidth : 0
        MyTextCross {
            id: first
            text: root.text
            textStyle: root.textStyle
            rFontSize: root.rFontSize
            elide: Text.ElideNone
        }
        MyTextCross {
            visible: root.moving
            text: "          " + root.text
            textStyle: root.textStyle
            rFontSize: root.rFontSize
            elide: Text.ElideNone
        }
    }

    SequentialAnimation {
        running: root.moving && root.visible
        loops: Animation.Infinite
        onStopped: line.x = 0
        PauseAnimation { duration: 1000 }
        NumberAnimation {
            target: line
            property: "x"
            from: 0
            to: -Math.max(0, line.width - first.implicitWidth)
            duration: root.velocity > 0 ? Math.max(0, 1000 * (line.width - first.implicitWidth) / root.velocity) : 0
        }
        PropertyAction { target: line; property: "x"; value: 0 }
        PauseAnimation { duration: 3000 }
    }
}
