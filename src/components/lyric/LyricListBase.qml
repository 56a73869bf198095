import QtQuick
import Quillon
import Wavenest.Shell

// The scrolling lyric list: every line of the source's lyric, the shown line and its
// translation highlighted; the controller in C++ decides where it scrolls and this
// list animates there.
Item {
    id: root

    property alias source: base.source
    property alias scale: base.scale
    property alias warpStyle: base.warpStyle
    property bool enableAnimation: true
    // the list fades out towards its top and bottom edges
    property bool enableMask: false
    property real topInset: 0
    property real bottomInset: 0
    readonly property alias base: base
    readonly property alias listView: list
    readonly property var selectStyle: { MyThemeStore.theme; MyScale.factor; return MyText.mainStyle(base.selectStyleArgs) }
    readonly property var normalStyle: { MyThemeStore.theme; MyScale.factor; return MyText.crossStyle(base.styleArgs) }

    WvnLyricListBase {
        id: base
        attached: root.visible && list.height > 0 && root.Window.window !== null
        onScrollToItem: (index, ms, alignY) => root.animateTo(index, alignY, root.itemTarget(index, alignY), ms, false)
        onScrollToPosition: (y, ms) => root.animateTo(-1, 0, root.topY() + y, ms, true)
        onScrollToEnd: ms => root.animateTo(-2, 0, root.endY(), ms, false)
    }

    function topY() { return list.originY - list.topMargin }
    function endY() {
        return Math.max(topY(), list.originY + list.contentHeight + list.bottomMargin - list.height)
    }
    function clampY(y) { return Math.min(Math.max(y, topY()), endY()) }
    // The scroll position that puts row index's top alignY below the viewport's top;
    // rows far away are built for the estimate.
    function itemTarget(index, alignY) {
        const keep = list.contentY
        list.positionViewAtIndex(index, ListView.Beginning)
        const item = list.itemAtIndex(index)
        const y = item ? item.y - alignY : keep
        list.contentY = keep
        return clampY(y)
    }
    // Rows change height while they animate and a lazy list moves its origin, so the
    // target is read again on every frame once its row exists.
    function liveTarget() {
        if (root.scrollIndex === -2)
            return endY()
        if (root.scrollIndex < 0)
            return root.scrollTarget
        const item = list.itemAtIndex(root.scrollIndex)
        return item ? clampY(item.y - root.scrollAlign) : root.scrollTarget
    }
    function animateTo(index, alignY, y, ms, bounceBack) {
        scroll.stop()
        settle.stop()
        root.scrollIndex = index
        root.scrollAlign = alignY
        root.scrollTarget = y
        root.scrollFrom = list.contentY
        root.bounceBack = bounceBack
        scroll.duration = ms
        scroll.easing.type = bounceBack ? Easing.Linear : Easing.BezierSpline
        root.progress = 0
        scroll.start()
    }
    function layoutChanged() {
        base.layout(list.height, 0, list.topMargin, 0, list.bottomMargin)
    }

    property int scrollIndex: -1 // -1: a position, -2: the end
    property real scrollAlign: 0
    property real scrollTarget: 0
    property real scrollFrom: 0
    property bool bounceBack: false
    property real progress: 1
    onProgressChanged: if (scroll.running || progress === 1)
        list.contentY = root.scrollFrom + (liveTarget() - root.scrollFrom) * progress

    NumberAnimation {
        id: scroll
        target: root
        property: "progress"
        from: 0
        to: 1
        easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0]
        onFinished: {
            if (root.bounceBack)
                list.returnToBounds()
            else
                settle.restart()
        }
    }

    // the highlighted row grows for 200 ms after a short step ends: stay on the line meanwhile
    Timer {
        id: settle
        property int ticks: 0
        interval: 16
        repeat: true
        onRunningChanged: ticks = 0
        onTriggered: {
            list.contentY = root.liveTarget()
            if (++ticks * interval >= 250)
                stop()
        }
    }

    ListView {
        id: list
        anchors.fill: parent
        clip: true
        model: base.model
        topMargin: root.topInset
        bottomMargin: root.bottomInset
        boundsBehavior: Flickable.DragAndOvershootBounds
        cacheBuffer: MyScale.u(450)
        // the software scene draws no mask: there each line fades by itself
        readonly property bool linesFade: root.enableMask && GraphicsInfo.api === GraphicsInfo.Software
        // the effect's mask
        property Item maskItem: fade
        layer.enabled: root.enableMask && width > 0 && height > 0 && !linesFade
        layer.effect: layer.enabled ? MyEffects.mask(GraphicsInfo.api) : null
        onHeightChanged: root.layoutChanged()
        onTopMarginChanged: root.layoutChanged()
        onBottomMarginChanged: root.layoutChanged()
        Component.onCompleted: root.layoutChanged()
        // a drag, a flick or a wheel: the user reads elsewhere for a while
        onMovementStarted: {
            scroll.stop()
            settle.stop()
            base.handScrolled()
        }

        delegate: Item {
            id: row
            required property int index
            required property string content
            required property bool gapTop
            required property bool gapBottom
            required property bool highlighted
            readonly property var style: highlighted ? root.selectStyle : root.normalStyle

            width: ListView.view.width
            height: line.implicitHeight + (gapTop ? base.linePadding : 0) + (gapBottom ? base.linePadding : 0)
            opacity: list.linesFade ? base.edgeOpacity(y - list.contentY + height / 2, list.height) : 1

            Text {
                id: line
                x: MyScale.u(50)
                y: row.gapTop ? base.linePadding : 0
                width: row.width - 2 * MyScale.u(50)
                text: row.content
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: base.textAlign === Qt.AlignHCenter ? Text.AlignHCenter
                                   : base.textAlign === Qt.AlignRight ? Text.AlignRight : Text.AlignLeft
                color: row.style.color
                font.family: row.style.family
                font.pixelSize: Math.max(1, row.style.pixelSize)
                font.weight: row.style.weight
                Behavior on font.pixelSize {
                    enabled: root.enableAnimation
                    NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
                }
                Behavior on color {
                    enabled: root.enableAnimation
                    ColorAnimation { duration: 200; easing.type: Easing.OutCubic }
                }
            }
            MyGestureDetector {
                anchors.fill: parent
                onTapped: base.tapLine(row.index)
            }
        }
    }

    // the mask's alpha only: opaque in the middle, clear at both edges
    Rectangle {
        id: fade
        anchors.fill: list
        visible: false
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.15; color: "black" }
            GradientStop { position: 0.85; color: "black" }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
}
