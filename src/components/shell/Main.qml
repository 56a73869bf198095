import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The main window: a stack of pages that follows the route navigator.
ApplicationWindow {
    id: win
    required property QtObject router

    title: "塔文"
    visible: false

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
    }

    // pages that slide over the window from below ("slidesOwn") bring their own slide
    // in and out instead of the stack's
    property var slidesOwn: []
    Connections {
        target: win.router
        function onPushed(name, page, properties) {
            const own = properties.slidesOwn === true
            win.slidesOwn.push(own)
            stack.push(page, properties, own ? StackView.Immediate : StackView.PushTransition)
        }
        function onPopped() {
            const own = win.slidesOwn.pop()
            const top = stack.currentItem
            if (own && top && typeof top.slideAway === "function")
                top.slideAway(() => stack.pop(StackView.Immediate))
            else
                stack.pop()
        }
    }

    // the running-task panel, over every page
    MsgPanel {
        anchors.fill: parent
        backdrop: stack
    }

    // toasts, snack bars and loading boxes of the popup service, above every page
    MyPopupLayer {
        anchors.fill: parent
    }

    // the popup service's sheets and dialogs
    MySheetLayer { routeDepth: win.router ? win.router.depth : 0 }
}
