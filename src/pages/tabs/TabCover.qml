import QtQuick
import Quillon
import Wavenest.Shell

// The playing song's cover in a round frame of the theme's picture style; a tap or a
// long press opens the now-playing page. The progress ring and the cover itself come
// with the playback controls.
Item {
    id: root

    property real side: MyScale.u(270)
    signal openNowPlaying()

    width: side
    height: side

    MyDecoration {
        anchors.fill: parent
        decoration: { MyThemeStore.theme; return MyThemeStore.theme.imageStyle.indexIconDecoration(root.side) }

        Rectangle {
            anchors.fill: parent
            anchors.margins: MyScale.u(25)
            radius: width / 2
            color: "transparent"
            border.width: Math.max(1, MyScale.u(8))
            border.color: MyThemeStore.theme.accentColor
            opacity: 0.35
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: Math.max(1, MyScale.u(7))
            border.color: MyThemeStore.theme.imageStyle.frameColor
        }
        MySvgImage {
            anchors.centerIn: parent
            size: Math.max(0, root.side - MyScale.u(80))
            name: "music"
        }
    }
    MyGestureDetector {
        anchors.fill: parent
        onTapped: root.openNowPlaying()
    }
    TapHandler {
        onLongPressed: root.openNowPlaying()
    }
}
