import QtQuick
import Wavenest.Shell

// The window's page stack, following the route navigator.
WvnPageStack {
    id: stack
    objectName: "pageStack"

    focus: true

    // pages that slide over the window from below ("slidesOwn") bring their own slide
    // in and out instead of the stack's; the others follow the animation level
    Connections {
        target: stack.router
        function onPushed(name, page, properties) {
            stack.push(page, properties, MyWindowFrame.animatesRoutes)
        }
        function onPopped() {
            const top = stack.currentItem
            if (stack.topSlidesOwn() && top && typeof top.slideAway === "function")
                top.slideAway(() => stack.remove(top))
            else
                stack.pop(MyWindowFrame.animatesRoutes)
        }
    }
}
