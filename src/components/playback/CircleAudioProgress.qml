import QtQuick
import Quillon
import Wavenest.Shell

// Two rings around `content`: the buffered part outside, the played part inside.
Item {
    id: root
    property QtObject player: WvnNowPlaying
    default property alias content: holder.data

    MyCircleProgress {
        anchors.fill: parent
        color: MyKit.accentChipColor
        progress: WvnPlaybackViews.ringProgress(
            WvnPlaybackViews.bufferedFill(root.player ? root.player.cacheLength : 0,
                                          root.player ? root.player.isLoading : false))
        MyCircleProgress {
            anchors.fill: parent
            color: "#8066CCFF"
            progress: {
                WvnPlaybackViews.viewValue
                return WvnPlaybackViews.ringProgress(WvnPlaybackViews.playedFill(
                    root.player ? root.player.current : 0, root.player ? root.player.duration : 0,
                    root.player ? root.player.isLoading : false))
            }
            Item { id: holder; anchors.fill: parent }
        }
    }
}
