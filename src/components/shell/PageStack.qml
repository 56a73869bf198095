import QtQuick
import QtQuick.Controls
import Wavenest.Shell

// The window's page stack, following the route navigator. Its own file: Qt Quick
// Controls load with it, beside the window's first frame rather than before it.
StackView {
    id: stack
    objectName: "pageStack"
    required property QtObject router

    focus: true
    onCurrentItemChanged: if (currentItem) currentItem.forceActiveFocus()
    onBusyChanged: if (!busy) stack.showBeneath()

    // A page whose route is not opaque keeps the pages beneath it drawn, down to the
    // first opaque one; the stack hides them once a transition ends.
    function showBeneath() {
        let reveal = false
        for (let i = stack.depth - 1; i >= 0; --i) {
            const item = stack.get(i, StackView.DontLoad)
            if (!item)
                continue
            if (i === stack.depth - 1) {
                reveal = !stack.router.isOpaque(item.routeName)
                continue
            }
            item.visible = reveal
            if (reveal && stack.router.isOpaque(item.routeName))
                reveal = false
        }
    }

    // pages that slide over the window from below ("slidesOwn") bring their own slide
    // in and out instead of the stack's; the others follow the animation level
    property var slidesOwn: []
    Connections {
        target: stack.router
        function onPushed(name, page, properties) {
            const own = properties.slidesOwn === true
            stack.slidesOwn.push(own)
            stack.push(page, properties,
                       own || !MyWindowFrame.animatesRoutes ? StackView.Immediate : StackView.PushTransition)
            if (!stack.busy)
                stack.showBeneath()
        }
        function onPopped() {
            const own = stack.slidesOwn.pop()
            const top = stack.currentItem
            if (own && top && typeof top.slideAway === "function")
                top.slideAway(() => stack.pop(StackView.Immediate))
            else
                stack.pop(MyWindowFrame.animatesRoutes ? StackView.PopTransition : StackView.Immediate)
            if (!stack.busy)
                stack.showBeneath()
        }
    }
}
