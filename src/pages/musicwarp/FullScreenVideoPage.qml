import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The playing song's picture over the whole window ("/musicWarp/fullScreenVideo"): the
// video, the loading veil, and the control layer that shows while the pointer moves
// and hides with the cursor 3 s after. The keys and every decision are
// FullScreenVideoState's; this lays out.
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument
    // for people to look at ("/dev/fullScreenVideo"): the controls stay shown, the
    // frame-step panel opens
    property bool holdControls: false
    property bool showMoreBtn: false

    readonly property real minSide: Math.min(width, height)

    background: Rectangle { color: "black" }
    focus: true

    // the page's keys: the first held key of the table acts, repeats with the keyboard
    Keys.onPressed: (event) => { event.accepted = FullScreenVideoState.keyDown(event.key, event.modifiers) }
    Keys.onReleased: (event) => FullScreenVideoState.keyUp(event.key, event.modifiers, event.isAutoRepeat)
    onActiveFocusChanged: if (!activeFocus) FullScreenVideoState.clearHeldKeys()
    WvnPageStack.onActivated: page.forceActiveFocus()
    Component.onCompleted: {
        page.forceActiveFocus()
        if (showMoreBtn)
            FullScreenVideoState.isShowMoreBtn = true
    }

    MyVideoBase {
        id: video
        anchors.fill: parent
        color: "black"
        audio: FullScreenVideoState.audio
        // the picture grows into the window as the page opens
        NumberAnimation on scale {
            running: MyLayout.animated(MyLayout.Height)
            from: 0.92; to: 1; duration: 300; easing.type: Easing.OutCubic
        }
    }

    MyVideoLoading {
        anchors.fill: parent
        size: page.minSide / 2
    }

    // the control layer: the pointer reveals it, leaving the window hides it at once
    Item {
        id: layer
        anchors.fill: parent

        HoverHandler {
            cursorShape: FullScreenVideoState.isHiddenMax ? Qt.BlankCursor : Qt.ArrowCursor
            onPointChanged: if (hovered) FullScreenVideoState.pointerMoved(point.scenePosition)
            onHoveredChanged: if (!hovered) FullScreenVideoState.pointerLeft()
        }
        // the first press while hidden only reveals
        MouseArea {
            anchors.fill: parent
            visible: FullScreenVideoState.isHiddenMax
            acceptedButtons: Qt.AllButtons
            onPressed: FullScreenVideoState.pressRevealed()
        }

        FullScreenVideoCtrl {
            anchors.fill: parent
            visible: !FullScreenVideoState.isHiddenMax || page.holdControls
        }
    }
}
