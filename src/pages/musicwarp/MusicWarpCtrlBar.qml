import QtQuick
import Quillon
import Wavenest.Shell

// The control bar: play mode, previous, play or pause, next, favourite. Hidden
// controls leave a strip; the height follows the layout and the view.
Item {
    id: root

    property bool isColumn: true
    property real viewHu: 1000
    readonly property bool empty: MusicWarpState.controlsHidden

    height: MyScale.u(MusicWarpState.ctrlBarHeight(isColumn, viewHu))
    Behavior on height { enabled: MyLayout.animated(MyLayout.Low); NumberAnimation { duration: 150 } }

    Row {
        anchors.fill: parent
        visible: !root.empty
        readonly property real cell: width / 5

        Item {
            width: parent.cell; height: parent.height
            MySvg { anchors.centerIn: parent; name: MusicWarpState.playModelIcon; size: MyScale.u(64) }
            MyGestureDetector { anchors.centerIn: parent; width: MyScale.u(120); height: width; onTapped: MusicWarpState.changePlayModel() }
        }
        Item {
            width: parent.cell; height: parent.height
            MySvg { anchors.centerIn: parent; name: "pointLeft_large"; size: MyScale.u(72) }
            MyGestureDetector { anchors.centerIn: parent; width: MyScale.u(130); height: width; onTapped: MusicWarpState.prevSong() }
        }
        Item {
            width: parent.cell; height: parent.height
            MyDecoration {
                id: playBox
                objectName: "nowPlayingPlay"
                anchors.centerIn: parent
                width: MyScale.u(170)
                height: width
                decoration: MyThemeStore.theme.musicWarp.raisedPlayBtn
                    ? MyThemeStore.theme.btnShadowDecoration(width, width, MyBoxShape.Circle, false) : null
                MySvg {
                    anchors.centerIn: parent
                    name: MusicWarpState.isPlaying ? "pauseMedia" : "playMedia"
                    size: MyScale.u(90)
                    color: MyThemeStore.theme.iconColor
                    rotation: MusicWarpState.isPlaying ? 180 : 0
                    Behavior on rotation { enabled: MyLayout.animated(MyLayout.Low); NumberAnimation { duration: 200 } }
                }
                MyGestureDetector { anchors.fill: parent; onTapped: MusicWarpState.playOrPause() }
            }
        }
        Item {
            width: parent.cell; height: parent.height
            MySvg { anchors.centerIn: parent; name: "pointRight_large"; size: MyScale.u(72) }
            MyGestureDetector { anchors.centerIn: parent; width: MyScale.u(130); height: width; onTapped: MusicWarpState.nextSong() }
        }
        Item {
            width: parent.cell; height: parent.height
            MySvg {
                anchors.centerIn: parent
                name: MusicWarpState.isFavory ? "heart_l" : "heart_d"
                size: MyScale.u(64)
                color: MusicWarpState.isFavory ? "#FFFF5C8A" : null
                Behavior on opacity { NumberAnimation { duration: 300 } }
            }
            MyGestureDetector { anchors.centerIn: parent; width: MyScale.u(120); height: width; onTapped: MusicWarpState.toggleFavory() }
        }
    }
}
