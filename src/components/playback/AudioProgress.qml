import QtQuick
import Quillon
import Wavenest.Shell

// The now-playing progress row: the position in a box 200 wide, the bar (waveform
// preview on), the duration in a box 200 wide.
Item {
    id: root
    property QtObject player: WvnNowPlaying
    property var waveList: player === WvnNowPlaying ? WvnNowPlaying.wave : []
    property bool minuteLayout: WvnNowPlaying.minuteLayout
    property bool waveAllowed: WvnNowPlaying.progressWave
    // the two times' text style (MyText.mainStyle), none: the theme's
    property var timeStyle: null
    // the bar's object name (what finds it from outside)
    property string barName: ""
    signal seekRequested(real fraction, bool checkEnd)

    implicitHeight: MyScale.u(70)

    AudioProgressTime {
        id: current
        width: MyScale.u(200)
        height: parent.height
        ms: root.player ? root.player.current : 0
        minuteLayout: root.minuteLayout
        textStyle: root.timeStyle
    }
    AudioProgressBase {
        objectName: root.barName
        anchors.left: current.right
        anchors.right: total.left
        height: parent.height
        player: root.player
        enableProgressWave: true
        waveList: root.waveList
        waveAllowed: root.waveAllowed
        onSeekRequested: (fraction, checkEnd) => root.seekRequested(fraction, checkEnd)
    }
    AudioProgressTime {
        id: total
        anchors.right: parent.right
        width: MyScale.u(200)
        height: parent.height
        ms: root.player ? root.player.duration : 0
        minuteLayout: root.minuteLayout
        textStyle: root.timeStyle
    }
}
