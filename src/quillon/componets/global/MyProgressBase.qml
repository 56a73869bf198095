import QtQuick
import Quillon

// The themed progress track. It stacks its children (usually MyProgressBar fills)
// and, when interactive, turns taps, drags and hovering into fractions: moving() at
// once, changed() at most every 300 ms, released() where a drag ended
// (MyProgressControl decides). It draws
// nothing from the fractions itself. With showPosition a bubble follows the pointer
// showing buildPositionText(x, y), or the positionView component given.
Item {
    id: root

    property int direction: MyDirection.LeftToRight
    property bool interactive: false
    property bool showPosition: false
    property var buildPositionText: null
    property Component positionView: null
    default property alias content: stack.data
    readonly property MyProgressControl control: ctl

    signal moving(real x, real y, bool isMoving)
    signal changed(real x, real y, bool isMoving)
    signal released(real x, real y)

    implicitWidth: MyScale.u(600)
    implicitHeight: MyScale.u(70)

    MyProgressControl {
        id: ctl
        direction: root.direction
        interactive: root.interactive
        showPosition: root.showPosition
        onMoving: (x, y, isMoving) => root.moving(x, y, isMoving)
        onChanged: (x, y, isMoving) => root.changed(x, y, isMoving)
        onReleased: (x, y) => root.released(x, y)
    }

    function trackRect() {
        const p = track.mapToItem(null, 0, 0)
        return Qt.rect(p.x, p.y, track.width, track.height)
    }

    MyDecoration {
        id: track
        anchors.fill: parent
        decoration: { MyThemeStore.theme; return MyThemeStore.theme.progress.trackDecoration() }
        Item {
            id: stack
            anchors.fill: parent
            anchors.leftMargin: MyScale.u(30)
            anchors.rightMargin: MyScale.u(30)
            anchors.topMargin: MyScale.u(10)
            anchors.bottomMargin: MyScale.u(10)
        }
        MyDecoration {
            anchors.fill: parent
            decoration: { MyThemeStore.theme; return MyThemeStore.theme.progress.trackForegroundDecoration() }
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.interactive
        hoverEnabled: root.interactive && root.showPosition
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        onPressed: mouse => ctl.tap(mapToItem(null, mouse.x, mouse.y), root.trackRect())
        onPositionChanged: mouse => {
            const p = mapToItem(null, mouse.x, mouse.y)
            if (pressed)
                ctl.move(p, root.trackRect())
            else
                ctl.hover(p, root.trackRect())
        }
        onReleased: mouse => {
            ctl.release(mapToItem(null, mouse.x, mouse.y), root.trackRect())
            if (mouse.source !== Qt.MouseEventNotSynthesized)
                ctl.hideBubble()
        }
        onEntered: {
            if (root.showPosition && mouseX >= 0)
                ctl.hover(mapToItem(null, mouseX, mouseY), root.trackRect())
        }
        onExited: ctl.hideBubble()
    }

    // the bubble floats over the whole window; it goes with this control
    Item {
        id: bubbleHost
        parent: root.Window.window ? root.Window.window.contentItem : root
        visible: root.showPosition && ctl.bubbleVisible
        z: 1000
        x: ctl.pointer.x
        y: { MyScale.factor; return ctl.bubbleTop(ctl.track.y, MyScale.factor) }
        width: bubbleLoader.width
        height: bubbleLoader.height

        Loader {
            id: bubbleLoader
            active: bubbleHost.visible
            sourceComponent: root.positionView !== null ? root.positionView : defaultBubble
        }
    }

    Component {
        id: defaultBubble
        MyDecoration {
            width: label.implicitWidth + MyScale.u(30)
            height: label.implicitHeight + MyScale.u(20)
            decoration: MyKit.bubbleDecoration()
            MyTextMain {
                id: label
                anchors.centerIn: parent
                rFontSize: 42
                color: MyKit.onAccentColor
                maximumLineCount: 1
                text: root.buildPositionText !== null ? root.buildPositionText(ctl.lastX, ctl.lastY) : ""
            }
        }
    }
}
