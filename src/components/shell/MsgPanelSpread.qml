import QtQuick
import Qt5Compat.GraphicalEffects
import Quillon
import Wavenest.Shell

// The running-task panel spread: the tasks over the blurred window (MsgPanel makes it).
Item {
    id: root

    property Item backdrop: null // what the panel blurs

    anchors.fill: parent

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
