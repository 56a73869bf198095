import QtQuick
import Quillon
import Wavenest.Shell

// The more-actions sub-page: the playing stream's information, volume with gain, the
// sleep timer, keep-screen-on, speed, pitch, the engine's audio track and output
// device, and seeking by a step. Every value and action is MusicWarpMoreState's.
Item {
    id: root

    readonly property real btnSize: MyScale.u(160)
    readonly property real pad: MyScale.u(40)

    Component.onCompleted: MusicWarpMoreState.firstBuild()

    // two equal halves, a button centred in each
    component Pair: Row {
        id: pair
        property alias first: firstSlot.data
        property alias second: secondSlot.data
        Item { id: firstSlot; width: pair.width / 2; height: pair.height }
        Item { id: secondSlot; width: pair.width / 2; height: pair.height }
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: blocks.height + MyScale.u(80)
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true

        Column {
            id: blocks
            x: root.pad
            y: MyScale.u(30)
            width: scroll.width - 2 * root.pad
            spacing: MyScale.u(50)

            // the stream
            MyDecoration {
                objectName: "moreInfo"
                visible: MusicWarpMoreState.infoShown
                width: blocks.width
                height: info.height + MyScale.u(40)
                decoration: { MyThemeStore.theme; MyScale.factor; return MyKit.contentPanelDecoration(30) }
                Column {
                    id: info
                    x: MyScale.u(30)
                    y: MyScale.u(20)
                    width: parent.width - MyScale.u(60)
                    spacing: MyScale.u(50) - MyScale.u(40)
                    Repeater {
                        model: MusicWarpMoreState.infoLines
                        MyTextMain {
                            required property string modelData
                            width: info.width
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            text: modelData
                            rFontSize: 40
                        }
                    }
                }
            }

            // volume
            Item {
                width: blocks.width
                height: MyScale.u(150)
                MyBtn {
                    id: mute
                    objectName: "moreMute"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    svgName: MusicWarpMoreState.volume > 0 ? "volume" : "volume_zero"
                    selected: MusicWarpMoreState.volume > 0
                    tapAction: () => MusicWarpMoreState.tapMute()
                }
                MyProgressBase {
                    objectName: "moreVolumeBar"
                    anchors.left: mute.right
                    anchors.leftMargin: MyScale.u(20)
                    anchors.right: tag.left
                    anchors.rightMargin: MyScale.u(20)
                    anchors.verticalCenter: parent.verticalCenter
                    interactive: true
                    onChanged: (x, y, isMoving) => MusicWarpMoreState.barVolume(x)
                    MyProgressBar {
                        length: MusicWarpMoreState.volume
                        gradient: WvnPlaybackViews.playedGradient(MyThemeStore.themeData)
                    }
                }
                MyTag {
                    id: tag
                    objectName: "moreVolumeTag"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    fixedWidth: MyScale.u(120)
                    margin: [0, 0, 0, 0]
                    text: MusicWarpMoreState.volumeTag
                    TapHandler { onTapped: MusicWarpMoreState.showSheet(MusicWarpMoreSheet.Volume) }
                }
            }

            Pair {
                width: blocks.width
                height: root.btnSize
                first: MyBtn {
                    anchors.centerIn: parent
                    size: root.btnSize
                    svgName: "time"
                    text: "定时停止"
                    tapAction: () => MusicWarpMoreState.tapClocking()
                }
                second: MyBtn {
                    objectName: "moreWakelock"
                    anchors.centerIn: parent
                    size: root.btnSize
                    svgName: "light"
                    text: "屏幕常亮"
                    selected: MusicWarpMoreState.wakelock
                    tapAction: () => MusicWarpMoreState.tapWakelock()
                }
            }

            Pair {
                width: blocks.width
                height: root.btnSize
                first: MyBtn {
                    objectName: "moreSpeed"
                    anchors.centerIn: parent
                    size: root.btnSize
                    text: MusicWarpMoreState.speedText
                    tapAction: () => MusicWarpMoreState.showSheet(MusicWarpMoreSheet.Speed)
                }
                second: MyBtn {
                    objectName: "morePitch"
                    anchors.centerIn: parent
                    size: root.btnSize
                    text: MusicWarpMoreState.pitchText
                    tapAction: () => MusicWarpMoreState.showSheet(MusicWarpMoreSheet.Pitch)
                }
            }

            // the engine's track and device
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: MusicWarpMoreState.trackText !== "" || MusicWarpMoreState.deviceText !== ""
                spacing: MusicWarpMoreState.trackText !== "" && MusicWarpMoreState.deviceText !== "" ? MyScale.u(50) : 0
                MyBtn {
                    objectName: "moreTrack"
                    visible: text !== ""
                    size: root.btnSize
                    text: MusicWarpMoreState.trackText
                    tapAction: () => MusicWarpMoreState.tapTrack()
                }
                MyBtn {
                    objectName: "moreDevice"
                    visible: text !== ""
                    size: root.btnSize
                    text: MusicWarpMoreState.deviceText
                    // an unknown or empty device list leaves the tap without effect
                    tapAction: () => MusicWarpMoreState.tapDevice()
                }
            }

            // seeking by the step
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                height: MyScale.u(200)
                spacing: MyScale.u(40)
                MyBtn {
                    objectName: "moreSeekBack"
                    anchors.verticalCenter: parent.verticalCenter
                    svgName: "pointDoubleLeft"
                    tapAction: () => MusicWarpMoreState.tapSeekBack()
                }
                MyBtn {
                    objectName: "moreStep"
                    anchors.verticalCenter: parent.verticalCenter
                    text: MusicWarpMoreState.stepText
                    tapAction: () => MusicWarpMoreState.showSheet(MusicWarpMoreSheet.Step)
                }
                MyBtn {
                    objectName: "moreSeekForward"
                    anchors.verticalCenter: parent.verticalCenter
                    svgName: "pointDoubleRight"
                    tapAction: () => MusicWarpMoreState.tapSeekForward()
                }
            }
        }
    }
}
