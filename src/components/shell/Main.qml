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

    // the pages sit inside the margins the user set (fractions of the window); the page
    // on top has the keyboard, so its shortcuts fire
    StackView {
        id: stack
        objectName: "pageStack"
        x: win.width * MyThemeStore.paddingLeft
        y: win.height * MyThemeStore.paddingTop
        width: win.width * (1 - MyThemeStore.paddingLeft - MyThemeStore.paddingRight)
        height: win.height * (1 - MyThemeStore.paddingTop - MyThemeStore.paddingBottom)
        focus: true
        onCurrentItemChanged: if (currentItem) currentItem.forceActiveFocus()
        onBusyChanged: if (!busy) win.showBeneath()
    }

    // A page whose route is not opaque keeps the pages beneath it drawn, down to the
    // first opaque one; the stack hides them once a transition ends.
    function showBeneath() {
        let reveal = false
        for (let i = stack.depth - 1; i >= 0; --i) {
            const item = stack.get(i, StackView.DontLoad)
            if (!item)
                continue
            if (i === stack.depth - 1) {
                reveal = !win.router.isOpaque(item.routeName)
                continue
            }
            item.visible = reveal
            if (reveal && win.router.isOpaque(item.routeName))
                reveal = false
        }
    }

    // pages that slide over the window from below ("slidesOwn") bring their own slide
    // in and out instead of the stack's; the others follow the animation level
    property var slidesOwn: []
    Connections {
        target: win.router
        function onPushed(name, page, properties) {
            const own = properties.slidesOwn === true
            win.slidesOwn.push(own)
            stack.push(page, properties,
                       own || !MyWindowFrame.animatesRoutes ? StackView.Immediate : StackView.PushTransition)
            if (!stack.busy)
                win.showBeneath()
        }
        function onPopped() {
            const own = win.slidesOwn.pop()
            const top = stack.currentItem
            if (own && top && typeof top.slideAway === "function")
                top.slideAway(() => stack.pop(StackView.Immediate))
            else
                stack.pop(MyWindowFrame.animatesRoutes ? StackView.PopTransition : StackView.Immediate)
            if (!stack.busy)
                win.showBeneath()
        }
    }

    // files dropped on the window play as the temporary list
    DropArea {
        objectName: "fileDrop"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: (drop) => {
            if (drop.hasUrls && MyWindowFrame.dropFiles(drop.urls))
                drop.acceptProposedAction()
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
