import QtQuick
import Quillon
import Wavenest.Shell

// The side drawer: the user block, the short settings list and the settings and
// night-theme buttons. MainDrawerState (C++) holds the rows and the exit dialog's state.
Item {
    id: root

    // the theme button shows the day or night state of the moment the drawer was built
    property bool drawnNight: false
    Component.onCompleted: drawnNight = MyThemeStore.isNight

    Rectangle {
        anchors.fill: parent
        color: MyThemeStore.theme.bgColor
    }

    Flickable {
        id: scroll
        width: parent.width
        height: parent.height - bar.height
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        Column {
            id: body
            width: parent.width
            topPadding: MyScale.u(30)
            UserBlock {
                width: parent.width
                margin: [30, 30, 30, 30]
                blockHeight: MyScale.u(300)
            }
            MySettingContentBlock {
                width: parent.width
                margin: [30, 30, 30, 30]
                padding: [30, 20, 30, 20]
                MySettingList {
                    objectName: "drawerSettings"
                    width: parent.width
                    isInContent: true
                    shrinkWrap: true
                    interactive: false
                    controller: MainDrawerState.controller
                }
            }
        }
    }
    Item {
        id: bar
        anchors.bottom: parent.bottom
        width: parent.width
        height: MyScale.u(200)
        Row {
            anchors.centerIn: parent
            spacing: (bar.width - MyScale.u(60) - settingBtn.width - themeBtn.width) / 3
            MyBtn {
                id: settingBtn
                svgName: "setting"
                shadow: true
                tapAction: () => MainDrawerState.openSetting()
            }
            MyBtn {
                id: themeBtn
                svgName: "theme"
                text: "夜间模式"
                shadow: true
                selected: root.drawnNight
                tapAction: () => MainDrawerState.themeTap(root.drawnNight)
            }
        }
    }

    DrawerExitDialog { id: exitDialog }
    Connections {
        target: MainDrawerState
        function onExitDialogRequested() { exitDialog.open() }
    }
}
