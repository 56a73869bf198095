import QtQuick
import Quillon
import Wavenest.Shell

// The full-screen video's control layer: the top bar (leave, the song, the immersion
// face), the tap area with the frame-step panel beside or below it, and the bottom bar
// (progress, "更多", previous, play, next, leave).
MyWindowBase {
    id: root

    color: "transparent"
    readonly property real bar: MyScale.u(200)
    readonly property real pad: MyScale.u(20)
    readonly property color barColor: Qt.rgba(0, 0, 0, 0.5)

    // an icon button of the bars, white on the dark bar
    component BarIcon: Item {
        property string name
        property real iconSize: MyScale.u(72)
        signal tapped()
        width: MyScale.u(150)
        height: MyScale.u(130)
        MySvg { anchors.centerIn: parent; name: parent.name; size: parent.iconSize; color: "white" }
        MyGestureDetector { anchors.fill: parent; onTapped: parent.tapped() }
    }

    Column {
        anchors.fill: parent
        anchors.leftMargin: root.pad
        anchors.rightMargin: root.pad
        anchors.bottomMargin: root.pad
        spacing: root.pad

        // --- top bar
        Rectangle {
            id: top
            width: parent.width
            height: root.bar
            radius: height / 2
            color: root.barColor

            BarIcon {
                id: leave
                anchors.verticalCenter: parent.verticalCenter
                x: MyScale.u(25)
                name: "pointDown"
                onTapped: FullScreenVideoState.back()
            }
            Item {
                id: song
                anchors.left: leave.right
                anchors.right: face.left
                height: parent.height
                // dragging the song moves the window
                DragHandler {
                    target: null
                    onActiveChanged: if (active && root.Window.window) root.Window.window.startSystemMove()
                }
                Column {
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: MyScale.u(8)
                    MyTextMain {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        maximumLineCount: 1
                        text: MusicWarpState.controls.songName
                        textStyle: { MyThemeStore.theme; MyScale.factor; return MyText.mainStyle({ rFontSize: 55, color: "white" }) }
                    }
                    MyTextCross {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        text: MusicWarpState.controls.songArtist
                        color: Qt.rgba(1, 1, 1, 0.75)
                    }
                }
            }
            Item {
                id: face
                anchors.right: parent.right
                anchors.rightMargin: MyScale.u(25)
                width: MyScale.u(150)
                height: parent.height
                MyShimmerBase {
                    anchors.centerIn: parent
                    size: 100
                    MySvg {
                        anchors.centerIn: parent
                        // a new face each time the controls come back
                        name: { FullScreenVideoState.isHiddenMax; MusicWarpState.chrome.immersionModel; return FullScreenVideoState.randomFace() }
                        size: MyScale.u(64)
                        color: "white"
                    }
                }
                MyGestureDetector { anchors.fill: parent; onTapped: FullScreenVideoState.shiftImmersion() }
            }
        }

        // --- the tap area and the frame-step panel
        Item {
            id: middle
            width: parent.width
            height: parent.height - top.height - bottom.height - 2 * parent.spacing
            readonly property bool column: MyLayout.isColumn
            readonly property bool more: FullScreenVideoState.isShowMoreBtn

            Item {
                id: tapArea
                width: middle.column || !middle.more ? parent.width : parent.width * 3 / 5
                height: middle.column && middle.more ? parent.height / 2 : parent.height
                TapHandler {
                    onTapped: FullScreenVideoState.tapAreaTapped()
                    onLongPressed: FullScreenVideoState.longPressStart()
                    onPressedChanged: if (!pressed) FullScreenVideoState.longPressEnd()
                }
                // the held speed-up, said where the finger is
                Rectangle {
                    anchors.centerIn: parent
                    visible: FullScreenVideoState.isSpeeding
                    width: speedText.implicitWidth + MyScale.u(60)
                    height: speedText.implicitHeight + MyScale.u(30)
                    radius: height / 2
                    color: root.barColor
                    MyTextMain {
                        id: speedText
                        anchors.centerIn: parent
                        text: "倍速播放 ×" + (MusicWarpState.controls.player ? MusicWarpState.controls.player.speed.toFixed(2) : "3.00")
                        textStyle: { MyThemeStore.theme; MyScale.factor; return MyText.mainStyle({ rFontSize: 45, color: "white" }) }
                    }
                }
            }
            FullScreenVideoMore {
                visible: middle.more
                x: middle.column ? 0 : tapArea.width
                y: middle.column ? tapArea.height : 0
                width: middle.column ? parent.width : parent.width - tapArea.width
                height: middle.column ? parent.height - tapArea.height : parent.height
            }
        }

        // --- bottom bar
        Rectangle {
            id: bottom
            width: parent.width
            height: root.bar
            radius: height / 2
            color: root.barColor

            AudioProgress {
                id: progress
                x: MyScale.u(60)
                width: parent.width - 2 * x
                height: MyScale.u(70)
                player: MusicWarpState.controls.player
                timeStyle: { MyThemeStore.theme; MyScale.factor; return MyText.mainStyle({ rFontSize: 40, color: "white" }) }
            }
            Item {
                anchors.top: progress.bottom
                anchors.bottom: parent.bottom
                x: MyScale.u(40)
                width: parent.width - 2 * x

                BarIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    name: "menu"
                    iconSize: MyScale.u(60)
                    onTapped: FullScreenVideoState.showMore()
                }
                Row {
                    anchors.centerIn: parent
                    BarIcon { name: "pointLeft_large"; onTapped: FullScreenVideoState.prevSong() }
                    BarIcon {
                        name: MusicWarpState.controls.isPlaying ? "pauseMedia" : "playMedia"
                        iconSize: MyScale.u(80)
                        onTapped: FullScreenVideoState.playOrPause()
                    }
                    BarIcon { name: "pointRight_large"; onTapped: FullScreenVideoState.nextSong() }
                }
                BarIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    name: "expand"
                    iconSize: MyScale.u(60)
                    onTapped: FullScreenVideoState.back()
                }
            }
        }
    }
}
