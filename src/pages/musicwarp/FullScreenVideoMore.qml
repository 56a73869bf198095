import QtQuick
import Quillon
import Wavenest.Shell

// The frame-step panel: a frame back, play or pause, a frame on.
Item {
    id: root

    Rectangle {
        anchors.centerIn: parent
        width: parent.width - MyScale.u(40)
        height: MyScale.u(200)
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.5)

        Row {
            anchors.centerIn: parent
            spacing: MyScale.u(30)
            Item {
                width: MyScale.u(130); height: MyScale.u(130)
                anchors.verticalCenter: parent.verticalCenter
                MySvg { anchors.centerIn: parent; name: "pointDoubleLeft"; size: MyScale.u(72); color: "white" }
                MyGestureDetector { anchors.fill: parent; onTapped: FullScreenVideoState.frameStep(false) }
            }
            MyBtn {
                anchors.verticalCenter: parent.verticalCenter
                selected: true
                svgName: MusicWarpState.controls.isPlaying ? "pauseMedia" : "playMedia"
                text: "逐帧播放"
                tapAction: () => FullScreenVideoState.playOrPausePlain()
            }
            Item {
                width: MyScale.u(130); height: MyScale.u(130)
                anchors.verticalCenter: parent.verticalCenter
                MySvg { anchors.centerIn: parent; name: "pointDoubleRight"; size: MyScale.u(72); color: "white" }
                MyGestureDetector { anchors.fill: parent; onTapped: FullScreenVideoState.frameStep(true) }
            }
        }
    }
}
