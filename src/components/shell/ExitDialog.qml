import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// "退出应用": asks whether closing ends the program or leaves it playing in the tray,
// with "记住我的选择". A small popup of its own until the kit has an alert sheet.
Popup {
    id: root

    property bool remember: false

    parent: Overlay.overlay
    modal: true
    dim: true
    anchors.centerIn: parent
    width: Math.max((parent ? parent.width : 0) / 2, MyScale.u(800))
    padding: MyScale.u(50)
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    onAboutToShow: remember = false

    Overlay.modal: Rectangle { color: MyThemeStore.theme.barrierColor }
    background: Rectangle {
        radius: MyScale.u(50)
        color: MyThemeStore.theme.bgColor
    }

    contentItem: Column {
        spacing: MyScale.u(40)

        MyTextMain {
            width: parent.width
            text: "退出应用"
            rFontSize: 55
            horizontalAlignment: Text.AlignHCenter
        }
        Item {
            objectName: "rememberPanel"
            width: parent.width
            height: MyScale.u(200)

            MyTextCross {
                anchors.left: parent.left
                anchors.right: toggle.left
                anchors.verticalCenter: parent.verticalCenter
                text: "记住我的选择"
                maximumLineCount: 1
            }
            Switch {
                id: toggle
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                checked: root.remember
                onToggled: root.remember = checked
            }
            TapHandler {
                onTapped: root.remember = !root.remember
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScale.u(60)

            MyBtn {
                text: "退出应用"
                shadow: true
                tapAction: function () {
                    const remember = root.remember
                    root.close()
                    MyWindowFrame.exitApp(remember)
                }
            }
            MyBtn {
                text: "后台播放"
                selected: true
                shadow: true
                tapAction: function () {
                    const remember = root.remember
                    root.close()
                    MyWindowFrame.playInBackground(remember)
                }
            }
        }
    }
}
