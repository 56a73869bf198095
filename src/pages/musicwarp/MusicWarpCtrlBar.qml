import QtQuick
import Quillon
import Wavenest.Shell

// The control bar: play mode, previous, play or pause, next, favourite. Hidden
// controls leave a strip; the height follows the layout and the view.
Item {
    id: root

    property bool isColumn: true
    property real viewHu: 1000
    readonly property bool empty: MusicWarpState.chrome.controlsHidden

    height: MyScale.u(MusicWarpState.chrome.ctrlBarHeight(isColumn, viewHu))
    Behavior on height { enabled: MyLayout.animated(MyLayout.Low); NumberAnimation { duration: 150 } }

    Row {
        anchors.fill: parent
        visible: !root.empty
        readonly property real cell: width / 5

        Item {
            width: parent.cell; height: parent.height
            MySvg { anchors.centerIn: parent; name: MusicWarpState.controls.playModelIcon; size: MyScale.u(64) }
            MyGestureDetector { anchors.centerIn: parent; width: MyScale.u(120); height: width; onTapped: MusicWarpState.controls.changePlayModel() }
        }
        Item {
            width: parent.cell; height: parent.height
            MySvg { anchors.centerIn: parent; name: "pointLeft_large"; size: MyScale.u(72) }
            MyGestureDetector { anchors.centerIn: parent; width: MyScale.u(130); height: width; onTapped: MusicWarpState.controls.prevSong() }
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
                    name: MusicWarpState.controls.isPlaying ? "pauseMedia" : "playMedia"
                    size: MyScale.u(90)
                    color: MyThemeStore.theme.iconColor
                    rotation: MusicWarpState.controls.isPlaying ? 180 : 0
                    Behavior on rotation { enabled: MyLayout.animated(MyLayout.Low); NumberAnimation { duration: 200 } }
                }
                MyGestureDetector { anchors.fill: parent; onTapped: MusicWarpState.controls.playOrPause() }
            }
        }
        Item {
            width: parent.cell; height: parent.height
            MySvg { anchors.centerIn: parent; name: "pointRight_large"; size: MyScale.u(72) }
            MyGestureDetector { anchors.centerIn: parent; width: MyScale.u(130); height: width; onTapped: MusicWarpState.controls.nextSong() }
        }
        Item {
            width: parent.cell; height: parent.height
            MySvg {
                anchors.centerIn: parent
                name: MusicWarpState.controls.isFavory ? "heart_l" : "heart_d"
                size: MyScale.u(64)
                color: MusicWarpState.controls.isFavory ? "#FFFF5C8A" : null
                Behavior on opacity { NumberAnimation { duration: 300 } }
            }
            MyGestureDetector { anchors.centerIn: parent; width: MyScale.u(120); height: width; onTapped: MusicWarpState.controls.toggleFavory() }
        }
    }
}
