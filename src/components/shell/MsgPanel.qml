import QtQuick
import Quillon
import Wavenest.Shell

// The running-task panel over every page: a small tab at a window edge counting the
// tasks with the oldest one's icon, spread into the list of tasks by a tap.
Item {
    id: root

    property Item backdrop: null // what the spread panel blurs

    readonly property bool spread: MsgStore.visible && MsgStore.isSpread

    // spread: the tasks over the blurred window, made while spread; named by its file's
    // address, so the blur's effects library loads with it, not with the first window
    Loader {
        id: spreadView
        anchors.fill: parent
        active: root.spread
        source: "MsgPanelSpread.qml"
    }
    Binding {
        target: spreadView.item
        property: "backdrop"
        value: root.backdrop
        when: spreadView.status === Loader.Ready
    }

    // collapsed: the tab at its edge, draggable
    Item {
        id: tab
        objectName: "msgTab"
        visible: MsgStore.visible && !MsgStore.isSpread
        height: MyScale.u(120)
        width: capsule.width + MyScale.u(20)
        y: MsgStore.placed ? MsgStore.top : MsgStore.tabTop(root.height, height, MyScale.u(1))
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
