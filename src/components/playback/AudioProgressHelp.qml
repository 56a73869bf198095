import QtQuick
import Quillon
import Wavenest.Shell

// A compact player for sheets: the bar (no waveform preview), then a play button
// and "position / duration". The button plays the sheet's own song in the current
// list when another one is playing; otherwise it plays or pauses.
Column {
    id: root

    property QtObject player: WvnNowPlaying
    // the sheet's song as its JSON text; "" for none
    property string songJson: ""
    property bool minuteLayout: WvnNowPlaying.minuteLayout
    signal playTapped()

    spacing: MyScale.u(10)

    AudioProgressBase {
        width: parent.width
        player: root.player
    }
    Row {
        spacing: MyScale.u(20)
        MyBtn {
            anchors.verticalCenter: parent.verticalCenter
            svgName: root.player && root.player.playing ? "pause" : "play"
            tapAction: () => {
                if (root.player === WvnNowPlaying)
                    WvnNowPlaying.helpTap(root.songJson)
                root.playTapped()
            }
        }
        AudioProgressTime {
            anchors.verticalCenter: parent.verticalCenter
            ms: root.player ? root.player.current : 0
            minuteLayout: root.minuteLayout
        }
        MyTextMain {
            anchors.verticalCenter: parent.verticalCenter
            rFontSize: 40
            text: "/"
        }
        AudioProgressTime {
            anchors.verticalCenter: parent.verticalCenter
            ms: root.player ? root.player.duration : 0
            minuteLayout: root.minuteLayout
        }
    }
}
