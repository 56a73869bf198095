import QtQuick
import Quillon
import Wavenest.Shell

// The home tab: the user block and the grid of library and source entries.
// HomePageCtrl (C++) filters the grid by the plug-in switches and guards the entries
// that need an account.
Flickable {
    id: root

    contentHeight: body.implicitHeight
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: true

    // made for this tab, which owns it
    readonly property HomePageCtrl ctrl: TabsPageState.makeHome(root)

    Column {
        id: body
        x: MyScale.u(30)
        width: root.width - MyScale.u(60)
        topPadding: MyScale.u(30)
        bottomPadding: MyScale.u(30)
        spacing: MyScale.u(30)

        UserBlock {
            width: parent.width
            margin: [0, 0, 0, 0]
        }
        MySettingContentBlock {
            width: parent.width
            margin: [0, 0, 0, 0]
            Flow {
                id: grid
                objectName: "homeGrid"
                width: parent.width
                spacing: MyScale.u(50)
                // tiles at most 500 units wide, filling the row
                readonly property int across: Math.max(1, Math.ceil((width + spacing) / (MyScale.u(500) + spacing)))
                readonly property real tile: (width - (across - 1) * spacing) / across
                Repeater {
                    model: ctrl.entries
                    MyDecoration {
                        required property var modelData
                        required property int index
                        width: grid.tile
                        height: MyScale.u(150) + MyScale.u(30) + MyScale.u(60) + MyScale.u(80)
                        decoration: { MyThemeStore.theme; MyScale.factor; return MyKit.contentButtonDecoration() }
                        Column {
                            anchors.centerIn: parent
                            spacing: MyScale.u(30)
                            MySvgImage {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: modelData.picture
                                size: MyScale.u(150)
                            }
                            MyTextMain {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: modelData.text
                                font.weight: Font.Light
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: ctrl.tap(index)
                        }
                    }
                }
            }
        }
    }
}
