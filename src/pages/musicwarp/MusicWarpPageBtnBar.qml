import QtQuick
import Quillon
import Wavenest.Shell

// The row layout's page buttons under the right half: "更多", "歌词", "歌单".
Item {
    id: root

    height: MyScale.u(120)

    Rectangle {
        anchors.fill: parent
        radius: MyScale.u(30)
        color: MusicWarpState.cover.backgroundKind === 3 ? Qt.rgba(1, 1, 1, 0.5)
            : (c => Qt.rgba(c.r, c.g, c.b, 0.5))(MyThemeStore.theme.contentDecoration.contentBlockColor)
    }
    Row {
        anchors.centerIn: parent
        spacing: MyScale.u(30)
        Repeater {
            model: ["更多", "歌词", "歌单"]
            Item {
                id: btn
                required property string modelData
                required property int index
                readonly property bool selected: MusicWarpState.currentIndex === index
                width: MyScale.u(150)
                height: MyScale.u(110)
                Column {
                    anchors.centerIn: parent
                    spacing: MyScale.u(10)
                    MyTextMain {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: btn.selected
                        text: btn.modelData
                        rFontSize: 44
                    }
                    MyTextCross {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: !btn.selected
                        text: btn.modelData
                        rFontSize: 44
                    }
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: btn.selected
                        width: MyScale.u(50)
                        height: MyScale.u(10)
                        radius: MyScale.u(10)
                        color: "#FF66CCFF"
                    }
                }
                MyGestureDetector {
                    anchors.fill: parent
                    onTapped: MusicWarpState.setCurrentIndex(btn.index, true, MyLayout.animated(MyLayout.Low))
                }
            }
        }
    }
}
