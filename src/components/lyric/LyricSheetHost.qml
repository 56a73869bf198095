import QtQuick
import QtQuick.Controls
import Quillon

// A plain themed bottom sheet that hosts a sheet's content; a stand-in until the
// kit's sheets host them. Closing by the barrier or by "确定" both end in closed().
Popup {
    id: root

    property string title: ""
    default property alias content: body.data

    parent: Overlay.overlay
    width: parent ? Math.min(parent.width, MyScale.u(2400)) : 0
    height: parent ? parent.height * 0.92 : 0
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: MyThemeStore.theme.barrierColor }
    background: Rectangle {
        radius: MyScale.r(40)
        color: MyThemeStore.theme.bottomSheetColor
    }

    MyTextMain {
        id: heading
        x: MyScale.u(50)
        y: MyScale.u(30)
        height: MyScale.u(90)
        verticalAlignment: Text.AlignVCenter
        rFontSize: 55
        text: root.title
    }
    Item {
        id: body
        anchors.top: heading.bottom
        anchors.topMargin: MyScale.u(10)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
