import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The sub-pages of a layout: more, lyric, cover, queue in the column layout; more,
// lyric, queue in the row layout. Only the shown page and its neighbours are built.
SwipeView {
    id: root

    property bool isColumn: true
    readonly property int maxIndex: isColumn ? 3 : 2

    property bool ready: false

    clip: true
    // the pages exist only once the repeater has run
    Component.onCompleted: Qt.callLater(() => {
        root.setCurrentIndex(Math.min(MusicWarpState.currentIndex, root.maxIndex))
        root.ready = true
    })
    // records a swipe without moving the pager again
    onCurrentIndexChanged: if (ready && currentIndex !== Math.min(MusicWarpState.currentIndex, maxIndex))
                               MusicWarpState.setCurrentIndex(currentIndex, false)

    Connections {
        target: MusicWarpState
        function onMovePager(index, animated) {
            const list = root.contentItem
            const before = list.highlightMoveDuration
            if (!animated)
                list.highlightMoveDuration = 0
            root.setCurrentIndex(Math.min(index, root.maxIndex))
            list.highlightMoveDuration = before
        }
    }

    Repeater {
        model: root.isColumn ? ["more", "lyric", "cover", "queue"] : ["more", "lyric", "queue"]
        Loader {
            required property string modelData
            required property int index
            width: root.width
            height: root.height
            active: Math.abs(index - root.currentIndex) <= 1
            sourceComponent: modelData === "more" ? more
                : modelData === "lyric" ? lyric
                : modelData === "cover" ? cover : queue
        }
    }

    Component { id: more; MusicWarpMore {} }
    Component { id: lyric; MusicWarpLyric {} }
    Component { id: cover; MusicWarpIndex {} }
    Component { id: queue; MusicWarpQueue {} }
}
