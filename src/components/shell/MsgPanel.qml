import QtQuick
import Qt5Compat.GraphicalEffects
import Quillon
import Wavenest.Shell

// The running-task panel over every page: a small tab at a window edge counting the
// tasks with the oldest one's icon, spread into the list of tasks by a tap.
Item {
    id: root

    property Item backdrop: null // what the spread panel blurs

    readonly property bool spread: MsgStore.visible && MsgStore.isSpread

    // spread: the tasks over the blurred window
    Item {
        anchors.fill: parent
        visible: root.spread

        FastBlur {
            id: behind
            anchors.fill: parent
            source: root.backdrop
            radius: 32
            visible: root.backdrop !== null && GraphicsInfo.api !== GraphicsInfo.Software
        }
        // without the blur (the software scene draws none) the panel is opaque, so the
        // page under it does not show through sharp
        Rectangle {
            anchors.fill: parent
            color: MyThemeStore.themeData.scaffoldBackgroundColor
            opacity: behind.visible ? 0.5 : 1
        }
        MouseArea {
            anchors.fill: parent
            onClicked: MsgStore.spreadClose()
        }
        Column {
            anchors.fill: parent
            Item { width: parent.width; height: parent.height / 4 }
            Item {
                width: parent.width
                height: MyScale.u(200)
                Row {
                    anchors.centerIn: parent
                    spacing: MyScale.u(150)
                    MyTextMain {
                        anchors.verticalCenter: parent.verticalCenter
                        text: " " + MsgStore.count + " 条消息"
                    }
                    MyBtn {
                        anchors.verticalCenter: parent.verticalCenter
                        svgName: "cancelAll"
                        text: "清空"
                        tapAction: function () { MsgStore.clearTapped() }
                    }
                }
            }
            ListView {
                width: parent.width
                height: parent.height / 2
                topMargin: MyScale.u(75)
                bottomMargin: MyScale.u(75)
                boundsBehavior: Flickable.DragAndOvershootBounds
                model: MsgStore.items
                delegate: Item {
                    required property var modelData
                    width: ListView.view.width
                    height: MyScale.u(125)
                    MyBtn {
                        anchors.centerIn: parent
                        selected: true
                        shadow: true
                        svgName: modelData.svgName
                        text: modelData.msg
                        tapAction: function () { MsgStore.tapItem(modelData.id) }
                    }
                }
            }
        }
    }

    // collapsed: the tab at its edge, draggable
    Item {
        id: tab
        objectName: "msgTab"
        visible: MsgStore.visible && !MsgStore.isSpread
        height: MyScale.u(120)
        width: capsule.width + MyScale.u(20)
        y: MsgStore.top
        x: MsgStore.onRight ? root.width - width : 0

        Rectangle {
            anchors.fill: parent
            color: MyThemeStore.theme.bgColor
            radius: MyScale.u(50)
            opacity: dragArea.drag.active ? 0 : 1
            // square on the window's edge
            Rectangle {
                width: parent.radius
                height: parent.height
                x: MsgStore.onRight ? parent.width - width : 0
                color: parent.color
            }
        }
        Rectangle {
            id: capsule
            anchors.centerIn: parent
            height: parent.height - MyScale.u(20)
            width: row.width + MyScale.u(40)
            radius: MyScale.u(50)
            color: MyThemeStore.theme.contentDecoration.contentBtnColor
            opacity: dragArea.drag.active ? 0 : 1
            Row {
                id: row
                anchors.centerIn: parent
                spacing: MyScale.u(10)
                MyTextMain {
                    anchors.verticalCenter: parent.verticalCenter
                    text: MsgStore.count
                    rFontSize: 42
                }
                MySvg {
                    anchors.verticalCenter: parent.verticalCenter
                    size: MyScale.u(70)
                    name: MsgStore.firstSvgName
                }
            }
        }
        Item {
            id: ghost
            width: tab.width
            height: tab.height
            MySvg {
                anchors.centerIn: parent
                visible: dragArea.drag.active
                name: MsgStore.firstSvgName
                size: MyScale.u(80)
            }
        }
        MouseArea {
            id: dragArea
            anchors.fill: parent
            drag.target: ghost
            cursorShape: Qt.PointingHandCursor
            onReleased: {
                if (drag.active) {
                    const p = ghost.mapToItem(root, 0, 0)
                    MsgStore.dropTab(p.x, p.y, root.width, root.height, 0, MyScale.u(1))
                }
                ghost.x = 0
                ghost.y = 0
            }
            onClicked: MsgStore.spreadOpen()
        }
    }
}
