import QtQuick
import Quillon

// The body of a list: the rows or grid cells of its controller's model, the empty
// view or the loading placeholders, with pull-to-refresh, load-more, per-row drag
// handles in edit mode and the controller's scroll requests. Everything it shows
// is decided by the controller; the hooks are Components whose root item has the
// properties `row` (the row's roles: row.name …) and `rowIndex`.
Item {
    id: root

    property MyListBaseStore store: null
    // the controller, or an empty one until it is given
    readonly property MyListBaseStore ctl: store ? store : MyListDefaults.none
    property Component header: null
    property Component empty: null
    property Component itemLeading: null
    property Component itemInfo: null
    property Component itemTag: null
    property Component itemActions: null
    // insets in design units [left, top, right, bottom]; none: 50 on every side
    property var padding: null
    property bool shrinkWrap: false
    property bool isAnimated: true
    // what shows behind the list, for its edge fade where the scene draws no mask
    property color fadeColor: MyThemeStore.themeData.scaffoldBackgroundColor

    // the user's edge fade: the first and last tenth fade out, the rows start below it
    readonly property bool edgeFade: ctl.edgeFade && !shrinkWrap
    readonly property real fadeInset: edgeFade ? 2 * MyListSizes.bodyInset : MyListSizes.bodyInset
    readonly property real insetLeft: MyScale.u(padding ? padding[0] : MyListSizes.bodyInset)
    readonly property real insetTop: MyScale.u(padding ? padding[1] : fadeInset)
    readonly property real insetRight: MyScale.u(padding ? padding[2] : MyListSizes.bodyInset)
    readonly property real insetBottom: MyScale.u(padding ? padding[3] : fadeInset)
    // the scrolling view of the body shown now (list, grid or empty), or null
    readonly property Flickable view: body.item && body.item.flick ? body.item.flick : null
    readonly property string bodyKind: ctl.isAllShimmer ? "loading" : ctl.count === 0 ? "empty"
                                     : ctl.isGrid ? "grid" : "list"

    implicitHeight: shrinkWrap && view ? view.contentHeight + insetTop + insetBottom : 0

    Loader {
        id: body
        objectName: "listBodyLoader"
        anchors.fill: parent
        sourceComponent: root.bodyKind === "loading" ? loadingBody : root.bodyKind === "empty" ? emptyBody
                       : root.bodyKind === "grid" ? gridBody : listBody
        // the effect's mask
        property Item maskItem: edgeMask
        layer.enabled: root.edgeFade && width > 0 && height > 0 && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: layer.enabled ? MyEffects.mask(GraphicsInfo.api) : null
    }
    // the software scene draws no mask: the edges fade into the colour behind the list
    Rectangle {
        id: edgeVeil
        anchors.fill: body
        visible: root.edgeFade && GraphicsInfo.api === GraphicsInfo.Software
        readonly property color c: root.fadeColor
        function tone(a) { return Qt.rgba(c.r, c.g, c.b, c.a * a) }
        gradient: Gradient {
            GradientStop { position: 0.0; color: edgeVeil.tone(1) }
            GradientStop { position: 0.05; color: edgeVeil.tone(0.4) }
            GradientStop { position: 0.1; color: edgeVeil.tone(0) }
            GradientStop { position: 0.9; color: edgeVeil.tone(0) }
            GradientStop { position: 0.95; color: edgeVeil.tone(0.4) }
            GradientStop { position: 1.0; color: edgeVeil.tone(1) }
        }
    }
    // the mask's alpha only: clear at both edges, opaque over the middle
    Rectangle {
        id: edgeMask
        anchors.fill: body
        visible: false
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.05; color: Qt.rgba(1, 1, 1, 0.6) }
            GradientStop { position: 0.1; color: "white" }
            GradientStop { position: 0.9; color: "white" }
            GradientStop { position: 0.95; color: Qt.rgba(1, 1, 1, 0.6) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }

    // ---------------------------------------------------------------- scroll requests
    NumberAnimation {
        id: scrollAnim
        property string then: ""
        property: "contentY"
        onFinished: if (then === "bounce" && target) target.returnToBounds()
    }
    function topY(f) { return f.originY - f.topMargin }
    function endY(f) { return Math.max(topY(f), f.originY + f.contentHeight + f.bottomMargin - f.height) }
    function go(f, y, ms, easing, then) {
        scrollAnim.stop()
        if (ms <= 0) {
            f.contentY = y
            if (then === "bounce")
                f.returnToBounds()
            return
        }
        scrollAnim.target = f
        scrollAnim.to = y
        scrollAnim.duration = ms
        scrollAnim.easing.type = easing
        scrollAnim.then = then
        scrollAnim.start()
    }
    Connections {
        target: root.ctl
        function onScrollToEdgeRequested(end, bounce, animate) {
            const f = root.view
            if (!f)
                return
            const over = bounce ? MyScale.u(MyListSizes.bounce) : 0
            const y = end ? root.endY(f) + over : root.topY(f) - over
            root.go(f, y, animate ? MyListSizes.scrollEdgeMs : 0, Easing.Linear, bounce ? "bounce" : "")
        }
        function onScrollToIndexRequested(target, animate) {
            const f = root.view
            if (!f)
                return
            const y = Math.max(root.topY(f), Math.min(root.itemY(f, target) - MyScale.u(MyListSizes.scrollTargetInset),
                                                      root.endY(f)))
            root.go(f, y, animate ? MyListSizes.scrollIndexMs : 0, Easing.InOutQuad, "")
        }
    }
    // where item `target` starts in content coordinates (past the end: after the last)
    function itemY(f, target) {
        if (f.cellHeight !== undefined)
            return Math.floor(target / f.columns) * f.cellHeight
        if (root.ctl.isFixedSize)
            return target * MyScale.u(MyListSizes.listItemHeight)
        // rows of their own height: let the view find the row, then read where it put it
        const from = f.contentY
        f.positionViewAtIndex(Math.min(target, root.ctl.count - 1), ListView.Beginning)
        const y = f.contentY + f.topMargin
        f.contentY = from
        return y
    }

    // ---------------------------------------------------------------- pull to refresh and load more
    component PullIndicator: Rectangle {
        property bool spinning: false
        width: MyScale.u(110)
        height: width
        radius: width / 2
        color: MyListSizes.refreshColor
        Text {
            anchors.centerIn: parent
            text: "↻"
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: parent.width * 0.6
            RotationAnimation on rotation { running: spinning; from: 0; to: 360; duration: 800; loops: Animation.Infinite }
        }
    }
    component NoMoreFooter: Item {
        width: parent ? parent.width : 0
        height: root.ctl.hasLoadMore ? MyScale.u(MyListSizes.loadMoreTrigger) : 0
        Text {
            objectName: "noMoreText"
            anchors.centerIn: parent
            visible: root.ctl.noMore
            text: "没有更多了"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: MyThemeStore.theme.textCrossColor
            font.pixelSize: MyScale.u(40)
        }
        PullIndicator {
            anchors.centerIn: parent
            visible: root.ctl.isLoadingMore
            spinning: visible
        }
    }
    // a pull past the top refreshes, a pull past the end loads more
    function pulled(f) {
        const trigger = MyScale.u(MyListSizes.loadMoreTrigger)
        if (root.ctl.hasRefresh && f.contentY < root.topY(f) - trigger)
            root.ctl.reflush()
        else if (root.ctl.hasLoadMore && f.contentY > root.endY(f) + trigger)
            root.ctl.loadMore()
    }
    PullIndicator {
        objectName: "refreshIndicator"
        z: 2
        anchors.horizontalCenter: parent.horizontalCenter
        y: MyScale.u(20)
        visible: root.ctl.hasRefresh && (root.ctl.isReflushing
                 || (root.view !== null && root.view.contentY < root.topY(root.view) - MyScale.u(40)))
        spinning: root.ctl.isReflushing
    }

    // ---------------------------------------------------------------- bodies
    Component {
        id: listBody
        Item {
            property alias flick: list
            ListView {
                id: list
                objectName: "listBody"
                anchors.fill: parent
                clip: true
                model: root.ctl.model
                topMargin: root.insetTop
                bottomMargin: root.insetBottom
                leftMargin: root.insetLeft
                rightMargin: root.insetRight
                boundsBehavior: Flickable.DragAndOvershootBounds
                // Until the list first leaves its top, rows for two heights below the view are
                // made ahead, a few at a time in idle time after the first frame; when it moves,
                // the buffer shrinks and those past it wait in the reuse pool, so the first
                // scroll reuses rows instead of making new ones while it moves.
                property bool warm: true
                cacheBuffer: Math.max(0, drag.active ? Math.abs(drag.rowY - drag.from * drag.rowExtent) + height
                                                    : warm ? 2 * height : height / 2)
                interactive: !drag.active
                header: root.header
                footer: NoMoreFooter {}
                reuseItems: true
                onContentYChanged: {
                    if (warm && contentY > root.topY(list) + 1)
                        warm = false
                    root.ctl.setScrollOffset(contentY - root.topY(list))
                    if (drag.active)
                        drag.scrolled(contentY)
                }
                onDragEnded: root.pulled(list)
                Component.onCompleted: root.ctl.setViewAttached(true)
                Component.onDestruction: root.ctl.setViewAttached(false)

                delegate: MyListRow {
                    id: rowItem
                    required property var model
                    required property int index
                    width: ListView.view.width - root.insetLeft - root.insetRight
                    height: root.ctl.isFixedSize ? MyScale.u(MyListSizes.listItemHeight) : implicitHeight
                    store: root.ctl
                    row: model
                    rowIndex: index
                    itemLeading: root.itemLeading
                    itemInfo: root.itemInfo
                    itemTag: root.itemTag
                    itemActions: root.itemActions
                    isAnimated: root.isAnimated
                    z: drag.from === index ? 2 : 1
                    transform: Translate {
                        y: {
                            drag.slot
                            if (!drag.active)
                                return 0
                            if (drag.from === rowItem.index)
                                return drag.rowY - (drag.topInset + rowItem.index * drag.rowExtent)
                            return drag.rowShift(rowItem.index) * drag.rowExtent
                        }
                    }
                    // the dragged row lies on the in-content highlight colour
                    Rectangle {
                        z: -1
                        anchors.fill: parent
                        visible: drag.from === rowItem.index
                        color: MyThemeStore.theme.tagColor
                    }
                    Loader {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        active: root.ctl.isEdit && root.ctl.enableDrop
                        sourceComponent: MyListKitBtn {
                            objectName: "dragHandle"
                            width: MyScale.u(MyListSizes.handleWidth)
                            svgName: "sort"
                            shadow: false
                        }
                    }
                }
            }
            MyListDragCtrl {
                id: drag
                store: root.ctl
                rowExtent: root.ctl.isFixedSize ? MyScale.u(MyListSizes.listItemHeight) : 0
                // delegates sit at index × extent in content coordinates, the header above 0
                topInset: 0
                viewportHeight: list.height
            }
            // the handles start a drag at once; the grab stays here while rows come and go
            MouseArea {
                objectName: "dragArea"
                anchors.fill: list
                enabled: root.ctl.isEdit && root.ctl.enableDrop && drag.rowExtent > 0
                preventStealing: true
                onPressed: (m) => {
                    const handleLeft = width - root.insetRight - MyScale.u(MyListSizes.handleWidth)
                    const index = list.indexAt(m.x + list.contentX, m.y + list.contentY)
                    m.accepted = m.x >= handleLeft && m.x < width - root.insetRight && index >= 0
                                 && drag.begin(index, m.y, list.contentY)
                }
                onPositionChanged: (m) => drag.move(m.y, list.contentY)
                onReleased: drag.end()
                onCanceled: drag.cancel()
            }
            Timer {
                interval: 16
                repeat: true
                running: drag.active && drag.autoScrollSpeed !== 0
                onTriggered: {
                    const step = drag.autoScrollStep(interval, list.contentY - root.topY(list), root.endY(list) - root.topY(list))
                    list.contentY += step
                }
            }
        }
    }

    Component {
        id: gridBody
        Item {
            property alias flick: grid
            GridView {
                id: grid
                objectName: "gridBody"
                anchors.fill: parent
                clip: true
                model: root.ctl.model
                topMargin: root.insetTop
                bottomMargin: root.insetBottom
                leftMargin: root.insetLeft
                // each cell carries the gap on its right; the last one's lies in the inset
                rightMargin: root.insetRight - spacing
                boundsBehavior: Flickable.DragAndOvershootBounds
                header: root.header
                footer: NoMoreFooter {}
                reuseItems: true
                readonly property real spacing: MyScale.u(MyListSizes.gridSpacing)
                readonly property real inner: width - root.insetLeft - root.insetRight + spacing
                readonly property int columns: Math.max(1, Math.ceil(inner / (MyScale.u(MyListSizes.gridItemSize) + spacing)))
                cellWidth: inner / columns
                cellHeight: (cellWidth - spacing) / MyListSizes.gridAspect + spacing
                onContentYChanged: root.ctl.setScrollOffset(contentY - root.topY(grid))
                onDragEnded: root.pulled(grid)
                Component.onCompleted: root.ctl.setViewAttached(true)
                Component.onDestruction: root.ctl.setViewAttached(false)

                delegate: Item {
                    id: cell
                    required property var model
                    required property int index
                    width: GridView.view.cellWidth
                    height: GridView.view.cellHeight
                    MyGridCell {
                        width: parent.width - grid.spacing
                        height: parent.height - grid.spacing
                        store: root.ctl
                        row: cell.model
                        rowIndex: cell.index
                        itemLeading: root.itemLeading
                        itemInfo: root.itemInfo
                        itemTag: root.itemTag
                        itemActions: root.itemActions
                        isAnimated: root.isAnimated
                    }
                }
            }
        }
    }

    Component {
        id: emptyBody
        Item {
            property alias flick: emptyFlick
            Flickable {
                id: emptyFlick
                objectName: "emptyBody"
                anchors.fill: parent
                topMargin: root.insetTop
                bottomMargin: root.insetBottom
                contentHeight: emptyColumn.height
                boundsBehavior: Flickable.DragAndOvershootBounds
                onDragEnded: root.pulled(emptyFlick)
                Component.onCompleted: root.ctl.setViewAttached(true)
                Component.onDestruction: root.ctl.setViewAttached(false)
                Column {
                    id: emptyColumn
                    x: root.insetLeft
                    width: emptyFlick.width - root.insetLeft - root.insetRight
                    Loader { width: parent.width; sourceComponent: root.header }
                    Loader { id: emptyLoader; width: parent.width; sourceComponent: root.empty }
                    Item {
                        visible: root.empty === null
                        width: parent.width
                        height: visible ? MyScale.u(MyListSizes.emptyHeight) : 0
                        Text {
                            objectName: "emptyText"
                            anchors.centerIn: parent
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: "『空空如也』"
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: MyThemeStore.theme.textCrossColor
                            font.pixelSize: MyScale.u(45)
                        }
                    }
                }
            }
        }
    }

    Component {
        id: loadingBody
        MyShimmerList {
            objectName: "loadingBody"
            header: root.header
            insetLeft: root.insetLeft
            insetTop: root.insetTop
            insetRight: root.insetRight
        }
    }
}
