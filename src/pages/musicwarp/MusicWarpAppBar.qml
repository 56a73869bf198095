import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The page's top bar: back, the song's name and artist (dragging there moves the
// window), and the immersion button with its menu; the side buttons hide with the
// controls. Over the blurred colours its texts and icons are white.
Item {
    id: root

    property bool isColumn: true
    readonly property bool white: MusicWarpState.cover.backgroundKind === 3
    readonly property bool shown: !MusicWarpState.chrome.controlsHidden
    // follows the window's scale (a bare MyScale.u call is read once)
    readonly property real side: { MyScale.factor; return MyScale.u(150) }

    height: side

    // the app bar keeps tracking the pointer under the touch lock
    HoverHandler {
        enabled: MusicWarpState.chrome.canHide && MusicWarpState.chrome.isLockTap
        onPointChanged: if (hovered) MusicWarpState.chrome.pointerMoved(point.scenePosition)
        onHoveredChanged: if (!hovered) MusicWarpState.chrome.pointerLeft()
    }

    Item {
        id: left
        width: root.side
        height: root.side
        visible: root.shown
        MySvg {
            anchors.centerIn: parent
            name: "pointDown"
            size: MyScale.u(72)
            color: root.white ? "white" : null
        }
        MyGestureDetector { anchors.fill: parent; onTapped: MusicWarpState.back() }
    }

    Item {
        id: middle
        x: root.side
        width: root.width - 2 * root.side
        height: root.side
        DragHandler {
            target: null
            onActiveChanged: if (active && root.Window.window) root.Window.window.startSystemMove()
        }
        // the name and the artist with the space spread evenly around them
        readonly property real gap: Math.max(0, (height - title.height - artist.height) / 3)
        readonly property real startY: (height - title.height - artist.height - 3 * gap) / 2
        MyTextMarquee {
            id: title
            y: middle.startY + middle.gap
            width: parent.width
            centered: true
            text: MusicWarpState.controls.songName
            textStyle: { MyThemeStore.theme; MyScale.factor; return MyText.mainStyle(root.white ? { rFontSize: 60, color: "white" } : { rFontSize: 60 }) }
        }
        MyTextCross {
            id: artist
            y: title.y + title.height + middle.gap
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: MusicWarpState.controls.songArtist
            color: root.white ? "white" : MyThemeStore.theme.textCrossColor
        }
    }

    Item {
        id: right
        x: root.width - root.side
        width: root.side
        height: root.side
        visible: root.shown

        MySvgImage {
            anchors.centerIn: parent
            visible: MusicWarpState.chrome.isLockTap
            name: "lock"
            size: MyScale.u(64)
        }
        MyShimmerBase {
            anchors.centerIn: parent
            visible: !MusicWarpState.chrome.isLockTap
            size: 100
            MySvg {
                anchors.centerIn: parent
                // a new face each time the controls come back
                name: { root.shown; MusicWarpState.chrome.immersionModel; return MusicWarpState.chrome.randomFace() }
                size: MyScale.u(64)
                color: root.white ? "white" : MyThemeStore.theme.iconColor
            }
        }
        MyGestureDetector { anchors.fill: parent; onTapped: MusicWarpState.chrome.faceTapped() }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: menu.popup()
        }
        TapHandler { onLongPressed: menu.popup() }
    }

    Popup {
        id: menu
        function popup() { open() }
        x: root.width - width - MyScale.u(20)
        y: root.height + MyScale.u(128)
        padding: MyScale.u(8)
        background: Rectangle {
            color: MyThemeStore.theme.bgColor
            radius: MyScale.u(24)
            border.color: Qt.rgba(0.5, 0.5, 0.5, 0.2)
        }
        contentItem: Column {
            Repeater {
                model: { menu.visible; MusicWarpState.chrome.immersionModel; return MusicWarpState.chrome.immersionMenuItems() }
                Item {
                    required property var modelData
                    width: MyScale.u(320)
                    height: 48
                    MyTextMain {
                        anchors.centerIn: parent
                        text: modelData.text
                        rFontSize: 40
                        font.weight: Font.Normal
                    }
                    MyGestureDetector {
                        anchors.fill: parent
                        onTapped: {
                            menu.close()
                            MusicWarpState.chrome.immersionMenuChosen(modelData.value)
                        }
                    }
                }
            }
        }
    }
}
