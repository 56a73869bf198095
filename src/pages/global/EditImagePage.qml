import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// "编辑图片": the picture fits its box with room around it; the crop frame starts on
// the whole picture, keeps the asked ratio, moves by its inside and resizes by its
// corners; rotate turns the picture a quarter clockwise. Confirm hands the cut
// picture back; cancel goes back without a result. Portrait: the buttons in a strip
// under the editor; landscape: in a column beside it.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    property string demoAsset: ""
    // pictures come through the provider the singleton installs on this engine
    readonly property QtObject images: WvnImages

    title: "编辑图片"
    enableBackgroundImg: false
    // the editor's frame and the buttons' shadows keep clear of the window's bottom edge
    padding: [0, 0, 30, 0]

    required property WvnEditImage pageState
    readonly property WvnEditImage edit: pageState
    Component.onCompleted: {
        page.pageState.demoAsset = page.demoAsset
        page.pageState.routeArgument = page.routeArgument
    }

    readonly property real gap: MyScale.u(30)
    readonly property real handle: MyScale.u(30)
    readonly property real ratio: page.edit.aspectRatio
    readonly property real barSide: MyScale.u(200)

    columnBuilder: Component {
        Column {
            Loader { width: parent.width; height: Math.max(0, parent.height - page.barSide); sourceComponent: editor }
            Loader {
                width: parent.width; height: page.barSide
                sourceComponent: buttons
                onLoaded: item.vertical = false
            }
        }
    }
    rowBuilder: Component {
        Row {
            Loader { width: Math.max(0, parent.width - page.barSide); height: parent.height; sourceComponent: editor }
            Loader {
                width: page.barSide; height: parent.height
                sourceComponent: buttons
                onLoaded: item.vertical = true
            }
        }
    }

    // the confirm and cancel buttons (and rotate between them), centred, scrolling when cramped
    Component {
        id: buttons
        Flickable {
            id: flick
            property bool vertical: false
            clip: true
            contentWidth: Math.max(width, bar.width)
            contentHeight: Math.max(height, bar.height)
            flickableDirection: vertical ? Flickable.VerticalFlick : Flickable.HorizontalFlick
            Grid {
                id: bar
                anchors.centerIn: parent
                columns: flick.vertical ? 1 : 3
                spacing: MyScale.u(50)
                MyBtn {
                    objectName: "confirmCrop"
                    svgName: "right"
                    selected: true
                    text: page.edit.busy ? "处理中" : ""
                    tapAction: () => { if (!page.edit.busy) page.confirmCrop() }
                }
                MyBtn {
                    objectName: "rotateCrop"
                    svgName: "rotate"
                    tapAction: () => page.edit.rotate()
                }
                MyBtn {
                    objectName: "cancelCrop"
                    svgName: "cancel"
                    tapAction: () => { if (page.router) page.router.back() }
                }
            }
        }
    }

    // set by the editor that is shown
    property var cropTaker: null
    function confirmCrop() {
        if (cropTaker)
            cropTaker()
    }

    Component {
        id: editor
        Item {
            id: stage
            clip: true
            Component.onCompleted: page.cropTaker = () => {
                if (!frame.visible)
                    return
                const p = turner.painted
                const scale = picture.implicitWidth > 0 ? p.width / picture.implicitWidth : 1
                page.edit.confirm(Qt.rect((frame.x - p.x) / scale, (frame.y - p.y) / scale,
                                     frame.width / scale, frame.height / scale),
                             Qt.size(picture.implicitWidth, picture.implicitHeight), page.edit.rotation)
            }

            // holds the picture and the frame, turned as a whole; a quarter turn swaps its sides
            Item {
                id: turner
                readonly property bool quarter: page.edit.rotation % 180 !== 0
                readonly property real roomW: Math.max(0, stage.width - 2 * page.gap)
                readonly property real roomH: Math.max(0, stage.height - 2 * page.gap)
                width: quarter ? roomH : roomW
                height: quarter ? roomW : roomH
                anchors.centerIn: parent
                rotation: page.edit.rotation
                onWidthChanged: frame.reset()
                onHeightChanged: frame.reset()

                // the picture as painted inside the turner
                readonly property rect painted: Qt.rect((width - picture.paintedWidth) / 2, (height - picture.paintedHeight) / 2,
                                                        picture.paintedWidth, picture.paintedHeight)

                Image {
                    id: picture
                    anchors.fill: parent
                    source: page.edit.source
                    asynchronous: true
                    fillMode: Image.PreserveAspectFit
                    // decoded no larger than needed: the crop is taken again from the encoded bytes
                    sourceSize.width: 2048
                    sourceSize.height: 2048
                    onStatusChanged: if (status === Image.Ready) frame.reset()
                    onPaintedWidthChanged: frame.reset()
                }

                Item {
                    id: frame
                    visible: picture.status === Image.Ready
                    property real minSide: page.handle * 2

                    function reset() {
                        const p = turner.painted
                        let w = p.width, h = p.height
                        if (w <= 0 || h <= 0)
                            return
                        const r = page.edit.initialAspectRatio > 0 ? page.edit.initialAspectRatio : page.ratio
                        if (r > 0) {
                            if (w / h > r) w = h * r
                            else h = w / r
                        }
                        width = w; height = h
                        x = p.x + (p.width - w) / 2
                        y = p.y + (p.height - h) / 2
                    }
                    function clampInside() {
                        const p = turner.painted
                        width = Math.min(width, p.width); height = Math.min(height, p.height)
                        x = Math.max(p.x, Math.min(x, p.x + p.width - width))
                        y = Math.max(p.y, Math.min(y, p.y + p.height - height))
                    }
                    // resizes from one corner (cx, cy: -1 left/top, 1 right/bottom)
                    function drag(cx, cy, mx, my) {
                        const p = turner.painted
                        let left = x, top = y, right = x + width, bottom = y + height
                        if (cx < 0) left = Math.max(p.x, Math.min(right - minSide, left + mx))
                        else right = Math.min(p.x + p.width, Math.max(left + minSide, right + mx))
                        if (cy < 0) top = Math.max(p.y, Math.min(bottom - minSide, top + my))
                        else bottom = Math.min(p.y + p.height, Math.max(top + minSide, bottom + my))
                        let w = right - left, h = bottom - top
                        if (page.ratio > 0) {
                            if (w / h > page.ratio) w = h * page.ratio
                            else h = w / page.ratio
                            if (cx < 0) left = right - w
                            if (cy < 0) top = bottom - h
                        }
                        x = left; y = top; width = w; height = h
                    }

                    // the picture outside the frame is dimmed
                    Rectangle { x: -frame.x; y: -frame.y; width: turner.width; height: frame.y; color: MyThemeStore.theme.barrierColor }
                    Rectangle { x: -frame.x; y: frame.height; width: turner.width; height: turner.height - frame.y - frame.height; color: MyThemeStore.theme.barrierColor }
                    Rectangle { x: -frame.x; y: 0; width: frame.x; height: frame.height; color: MyThemeStore.theme.barrierColor }
                    Rectangle { x: frame.width; y: 0; width: turner.width - frame.x - frame.width; height: frame.height; color: MyThemeStore.theme.barrierColor }

                    Rectangle {
                        anchors.fill: parent
                        color: "transparent"
                        border.width: Math.max(1, MyScale.u(0.6) * 3)
                        border.color: Qt.rgba(0.4, 0.8, 1.0, 0.7)
                    }
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: page.handle
                        property point last
                        onPressed: (m) => last = mapToItem(turner, m.x, m.y)
                        onPositionChanged: (m) => {
                            const now = mapToItem(turner, m.x, m.y)
                            frame.x += now.x - last.x
                            frame.y += now.y - last.y
                            frame.clampInside()
                            last = now
                        }
                    }
                    Repeater {
                        model: [[-1, -1], [1, -1], [-1, 1], [1, 1]]
                        Item {
                            required property var modelData
                            width: page.handle
                            height: page.handle
                            x: modelData[0] < 0 ? -width / 2 : frame.width - width / 2
                            y: modelData[1] < 0 ? -height / 2 : frame.height - height / 2
                            Rectangle { anchors.centerIn: parent; width: parent.width; height: MyScale.u(5) * 2; color: "white" }
                            Rectangle { anchors.centerIn: parent; width: MyScale.u(5) * 2; height: parent.height; color: "white" }
                            MouseArea {
                                anchors.fill: parent
                                anchors.margins: -page.handle / 2
                                property point last
                                onPressed: (m) => last = mapToItem(turner, m.x, m.y)
                                onPositionChanged: (m) => {
                                    const now = mapToItem(turner, m.x, m.y)
                                    frame.drag(parent.modelData[0], parent.modelData[1], now.x - last.x, now.y - last.y)
                                    last = now
                                }
                            }
                        }
                    }
                }
            }
            MyTextCross {
                anchors.centerIn: parent
                visible: picture.status === Image.Error || page.edit.source === ""
                text: "图片加载失败"
            }
        }
    }
}
