import QtQuick
import Quillon
import Wavenest.Shell

// The song's progress bar: buffered and played fills over the kit's track, a drag
// preview shared by every bar, seeks by tap (exact) and drag (kept 5 s off the end),
// and, when enabled with a waveform, a preview chart of the song over the bubble.
MyProgressBase {
    id: root

    // what the bar follows: current and duration (ms), cacheLength (0..1), isLoading;
    // the real player unless a page feeds its own
    property QtObject player: WvnNowPlaying
    property bool enableProgressWave: false
    property var waveList: player === WvnNowPlaying ? WvnNowPlaying.wave : []
    // the music animation's controller asks for the preview
    property bool waveAllowed: WvnNowPlaying.progressWave
    readonly property bool showWave: enableProgressWave && waveAllowed && waveList && waveList.length > 0

    // (fraction, checkEnd), after the bar has sought its player
    signal seekRequested(real fraction, bool checkEnd)

    interactive: true
    showPosition: true
    buildPositionText: (x, y) => WvnPlaybackViews.bubbleText(player ? player.duration : 0, x)
    positionView: showWave ? waveBubble : null

    onMoving: (x, y, isMoving) => { if (isMoving) WvnPlaybackViews.previewDrag(x) }
    onChanged: (x, y, isMoving) => {
        WvnPlaybackViews.seek(root.player, x, isMoving)
        root.seekRequested(x, isMoving)
    }

    MyProgressBar {
        length: WvnPlaybackViews.bufferedFill(player ? player.cacheLength : 0, player ? player.isLoading : false)
        color: MyKit.defaultGlowColor
    }
    MyProgressBar {
        length: {
            WvnPlaybackViews.viewValue
            return WvnPlaybackViews.playedFill(player ? player.current : 0, player ? player.duration : 0,
                                               player ? player.isLoading : false)
        }
        animated: WvnPlaybackViews.viewValue < 0 && MyLayout.animated(MyLayout.Low)
        gradient: WvnPlaybackViews.playedGradient(MyThemeStore.themeData)
    }

    Component {
        id: waveBubble
        AudioWavePreview {
            levels: root.waveList
            barWidth: root.control.track.width
            fraction: root.control.lastX
            positionMs: root.player ? root.player.current : 0
            durationMs: root.player ? root.player.duration : 0
            text: WvnPlaybackViews.bubbleText(durationMs, fraction)
        }
    }
}
