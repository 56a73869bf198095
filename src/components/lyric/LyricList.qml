import QtQuick
import Quillon
import Wavenest.Shell

// The lyric list of the playing song, as pages embed it: the current source's lyric,
// its shown line, the theme's scroll style; empty while there is no lyric.
Item {
    id: root

    property var source: WvnLyricViews.current
    property real scale: 1
    // the now-playing page: absent colours fall back to white
    property bool isWarpStyle: false
    property bool useAnimated: true
    // the fade at the top and bottom edges; on with the animations
    property bool enableMask: useAnimated
    readonly property real inset: Math.max(0, height / 2 - MyScale.u(150))

    LyricListBase {
        id: list
        anchors.fill: parent
        visible: list.base.hasLyric
        source: root.source
        scale: root.scale
        warpStyle: root.isWarpStyle
        enableAnimation: root.useAnimated
        enableMask: root.enableMask
        topInset: root.inset
        bottomInset: root.inset
    }

    // bring the list to the playing line once it is laid out
    Timer {
        id: recentre
        interval: 600
        onTriggered: if (root.source) root.source.toCurrentLine()
    }
    Component.onCompleted: {
        root.useAnimated = list.base.isUseAnimated()
        if (list.base.lineCount > 1)
            recentre.start()
    }
}
