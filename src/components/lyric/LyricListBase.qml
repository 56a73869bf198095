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
    property real topInset: 0
    property real bottomInset: 0
    readonly property alias base: base
    readonly property alias listView: list
    readonly property var selectStyle: { MyThemeStore.theme; MyScale.factor; return MyText.mainStyle(base.selectStyleArgs) }
    readonly property var normalStyle: { MyThemeStore.theme; MyScale.factor; return MyText.crossStyle(base.styleArgs) }

    WvnLyricListBase {
        id: base
        attached: root.visible && list.height > 0 && root.Window.window !== null
        onScrollToItem: (index, ms, alignY) => root.animateTo(root.itemTarget(index, alignY), ms, false)
        onScrollToPosition: (y, ms) => root.animateTo(root.topY() + y, ms, true)
        onScrollToEnd: ms => root.animateTo(root.endY(), ms, false)
    }

    function topY() { return list.originY - list.topMargin }
    function endY() {
        return Math.max(topY(), list.originY + list.contentHeight + list.bottomMargin - list.height)
    }
    // The scroll position that puts row index's top alignY below the viewport's top.
    function itemTarget(index, alignY) {
        const keep = list.contentY
        list.positionViewAtIndex(index, ListView.Beginning)
        const item = list.itemAtIndex(index)
        const y = item ? item.y - alignY : keep
        list.contentY = keep
        return Math.min(Math.max(y, topY()), endY())
    }
    function animateTo(y, ms, bounceBack) {
        scroll.stop()
        scroll.bounceBack = bounceBack
        scroll.to = y
        scroll.duration = ms
        scroll.easing.type = bounceBack ? Easing.Linear : Easing.BezierSpline
        scroll.start()
    }
    function layoutChanged() {
        base.layout(list.height, 0, list.topMargin, 0, list.bottomMargin)
    }

    NumberAnimation {
        id: scroll
        property bool bounceBack: false
        target: list
        property: "contentY"
        easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0]
        onFinished: if (bounceBack) list.returnToBounds()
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
        onHeightChanged: root.layoutChanged()
        onTopMarginChanged: root.layoutChanged()
        onBottomMarginChanged: root.layoutChanged()
        Component.onCompleted: root.layoutChanged()
        // a drag, a flick or a wheel: the user reads elsewhere for a while
        onMovementStarted: base.handScrolled()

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

            Text {
                id: line
                x: MyScale.u(50)
                y: row.gapTop ? base.linePadding : 0
                width: row.width - 2 * MyScale.u(50)
                text: row.content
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
}
