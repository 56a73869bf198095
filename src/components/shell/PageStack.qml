import QtQuick
import QtQuick.Templates as T
import Wavenest.Shell

// The window's page stack, following the route navigator. Its own file, loaded beside
// the window's first frame. It is the bare stack with its slides: a style's stack would
// load Qt Quick Controls before the first page, which does not need them.
T.StackView {
    id: stack
    objectName: "pageStack"
    required property QtObject router

    // a page comes in from the right and leaves to the right, the one beneath moving aside
    readonly property int slideMs: 400
    pushEnter: Transition { XAnimator { from: stack.width; to: 0; duration: stack.slideMs; easing.type: Easing.OutCubic } }
    pushExit: Transition { XAnimator { from: 0; to: -stack.width; duration: stack.slideMs; easing.type: Easing.OutCubic } }
    popEnter: Transition { XAnimator { from: -stack.width; to: 0; duration: stack.slideMs; easing.type: Easing.OutCubic } }
    popExit: Transition { XAnimator { from: 0; to: stack.width; duration: stack.slideMs; easing.type: Easing.OutCubic } }
    replaceEnter: Transition { XAnimator { from: stack.width; to: 0; duration: stack.slideMs; easing.type: Easing.OutCubic } }
    replaceExit: Transition { XAnimator { from: 0; to: -stack.width; duration: stack.slideMs; easing.type: Easing.OutCubic } }

    focus: true
    onCurrentItemChanged: if (currentItem) currentItem.forceActiveFocus()
    onBusyChanged: if (!busy) stack.showBeneath()

    // A page whose route is not opaque keeps the pages beneath it drawn, down to the
    // first opaque one; the stack hides them once a transition ends.
    function showBeneath() {
        let reveal = false
        for (let i = stack.depth - 1; i >= 0; --i) {
            const item = stack.get(i, T.StackView.DontLoad)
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
                       own || !MyWindowFrame.animatesRoutes ? T.StackView.Immediate : T.StackView.PushTransition)
            if (!stack.busy)
                stack.showBeneath()
        }
        function onPopped() {
            const own = stack.slidesOwn.pop()
            const top = stack.currentItem
            if (own && top && typeof top.slideAway === "function")
                top.slideAway(() => stack.pop(T.StackView.Immediate))
            else
                stack.pop(MyWindowFrame.animatesRoutes ? T.StackView.PopTransition : T.StackView.Immediate)
            if (!stack.busy)
                stack.showBeneath()
        }
    }
}
