import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The crop page: the picture fits the page with room around it; the crop frame
// starts on the whole picture, keeps the asked ratio, moves by its inside and
// resizes by its corners. Confirm hands the cut picture back; cancel goes back
// without a result.
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument
    // pictures come through the provider the singleton installs on this engine
    readonly property QtObject images: WvnImages

    background: Rectangle { color: MyThemeStore.themeData.scaffoldBackgroundColor }

    WvnEditImage {
        id: edit
        routeArgument: page.routeArgument
        onFinished: (result) => { if (page.router) page.router.back(result) }
    }

    readonly property real gap: MyScale.u(30)
    readonly property real handle: MyScale.u(30)
    readonly property real ratio: edit.aspectRatio

    Item {
        id: stage
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bar.top
        anchors.margins: page.gap

        Image {
            id: picture
            anchors.fill: parent
            source: edit.source
            asynchronous: true
            fillMode: Image.PreserveAspectFit
            // decoded no larger than needed: the crop is taken again from the encoded bytes
            sourceSize.width: 2048
            sourceSize.height: 2048
            onStatusChanged: if (status === Image.Ready) frame.reset()
        }
        MyTextCross {
            anchors.centerIn: parent
            visible: picture.status === Image.Error || edit.source === ""
            text: "图片加载失败"
        }

        // the picture as painted inside the stage
        readonly property rect painted: Qt.rect((width - picture.paintedWidth) / 2, (height - picture.paintedHeight) / 2,
                                                picture.paintedWidth, picture.paintedHeight)

        Item {
            id: frame
            visible: picture.status === Image.Ready
            property real minSide: page.handle * 2

            function reset() {
                const p = stage.painted
                let w = p.width, h = p.height
                const r = edit.initialAspectRatio > 0 ? edit.initialAspectRatio : page.ratio
                if (r > 0) {
                    if (w / h > r) w = h * r
                    else h = w / r
                }
                width = w; height = h
                x = p.x + (p.width - w) / 2
                y = p.y + (p.height - h) / 2
            }
            function clampInside() {
                const p = stage.painted
                width = Math.min(width, p.width); height = Math.min(height, p.height)
                x = Math.max(p.x, Math.min(x, p.x + p.width - width))
                y = Math.max(p.y, Math.min(y, p.y + p.height - height))
            }
            // resizes from one corner (dx, dy: -1 left/top, 1 right/bottom)
            function drag(cx, cy, mx, my) {
                const p = stage.painted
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
                onPressed: (m) => last = mapToItem(stage, m.x, m.y)
                onPositionChanged: (m) => {
                    const now = mapToItem(stage, m.x, m.y)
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
                        onPressed: (m) => last = mapToItem(stage, m.x, m.y)
                        onPositionChanged: (m) => {
                            const now = mapToItem(stage, m.x, m.y)
                            frame.drag(parent.modelData[0], parent.modelData[1], now.x - last.x, now.y - last.y)
                            last = now
                        }
                    }
                }
            }
        }
    }

    Row {
        id: bar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.gap
        spacing: MyScale.u(50)
        MyBtn {
            objectName: "confirmCrop"
            svgName: "right"
            selected: true
            text: edit.busy ? "处理中" : ""
            tapAction: frame.visible && !edit.busy ? () => {
                const p = stage.painted
                const scale = picture.implicitWidth > 0 ? p.width / picture.implicitWidth : 1
                edit.confirm(Qt.rect((frame.x - p.x) / scale, (frame.y - p.y) / scale,
                                     frame.width / scale, frame.height / scale),
                             Qt.size(picture.implicitWidth, picture.implicitHeight), 0)
            } : null
        }
        MyBtn {
            objectName: "cancelCrop"
            svgName: "cancel"
            tapAction: () => { if (page.router) page.router.back() }
        }
    }
}
