import QtQuick
import Quillon
import Wavenest.Shell

// The playing song's cover at a side of `size`: round, or square with a tenth of its
// side for corners; a video cover is a 16:9 frame within the available width. Taps
// play or pause; swipes change songs by the swipe rule.
Item {
    id: root

    property real size: MyScale.u(400)
    property real availableWidth: width
    property bool tapToPlay: true
    // the row layout's cover: horizontal swipes too, vertical ones with the setting
    property bool rowGestures: false

    readonly property bool mask: MusicWarpState.cover.backgroundKind === 3
    readonly property bool square: MusicWarpState.cover.squareIcon
    readonly property int radius: MusicWarpState.cover.radiusOf(size, mask)
    readonly property var frame: MusicWarpState.cover.videoFrameOf(size, availableWidth)
    readonly property var deco: MyThemeStore.theme.iconDecoration

    // no cover of the song's own, or it failed: extract the file's (once a song; asked
    // again as the player opens the file, since it may not have yet)
    property bool coverFailed: false
    readonly property bool coverMissing: MusicWarpState.cover.coverUrl === "" || coverFailed
    function extract() { if (coverMissing) MusicWarpState.cover.tryLoadIcon() }
    onCoverMissingChanged: extract()
    Component.onCompleted: extract()
    Connections {
        target: MusicWarpState.cover
        function onCoverChanged() { root.coverFailed = false }
    }
    Connections {
        target: MusicWarpState.controls
        function onPlayingChanged() { root.extract() }
    }

    width: MusicWarpState.cover.isVideo ? frame.width : size
    height: MusicWarpState.cover.isVideo ? frame.height : size

    Behavior on width { enabled: MyLayout.animated(MyLayout.Height); NumberAnimation { duration: 200 } }
    Behavior on height { enabled: MyLayout.animated(MyLayout.Height); NumberAnimation { duration: 200 } }

    // the photo: the theme's frame, or a soft shadow over the blurred colours
    MyDecoration {
        anchors.fill: parent
        visible: !MusicWarpState.cover.isVideo
        decoration: root.mask ? null
            : root.square ? root.deco.photoRectDecoration(root.radius, root.size)
                          : root.deco.photoCircleDecoration(root.size)
        AudioIcon {
            anchors.fill: parent
            size: root.size
            source: MusicWarpState.cover.coverUrl
            circle: !root.square
            borderRadius: root.radius
            showBorder: !root.mask
            borderColor: root.deco.photoBorderColor
            playing: MusicWarpState.controls.isPlaying
            onCoverMissing: root.coverFailed = true
        }
    }
    // the video frame
    MyDecoration {
        anchors.fill: parent
        visible: MusicWarpState.cover.isVideo
        decoration: root.deco.videoDecoration(root.frame.height, root.frame.width)
        Rectangle {
            anchors.fill: parent
            radius: Math.max(root.frame.height / 10 - MyScale.u(6), 1)
            color: "black"
            border.width: root.frame.height / 35
            border.color: root.deco.videoBorderColor
            MySvgImage { anchors.centerIn: parent; name: "music"; size: root.frame.height / 3 }
        }
    }

    MyGestureDetector {
        anchors.fill: parent
        enabled: root.tapToPlay || root.rowGestures
        onTapped: MusicWarpState.controls.playOrPause()
    }
    DragHandler {
        target: null
        enabled: root.rowGestures || MusicWarpState.cover.swipeSwitchSong
        xAxis.enabled: root.rowGestures
        yAxis.enabled: MusicWarpState.cover.swipeSwitchSong
        onActiveChanged: {
            if (active)
                return
            const v = centroid.velocity
            const horizontal = Math.abs(v.x) >= Math.abs(v.y)
            MusicWarpState.swipeEnded(horizontal ? v.x : v.y)
        }
    }
}
