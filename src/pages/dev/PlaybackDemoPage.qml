import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The playback views on a made-up song, for people to look at ("/dev/playback").
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument

    background: Rectangle { color: MyThemeStore.themeData.scaffoldBackgroundColor }

    QtObject {
        id: song
        property real current: 87000
        property real duration: 215000
        property real cacheLength: 0.66
        property bool isLoading: false
    }
    readonly property var wave: {
        const out = []
        for (let i = 0; i < 2150; ++i)
            out.push(Math.round(200 + 180 * Math.sin(i / 37) * Math.cos(i / 11)))
        return out
    }

    Column {
        anchors.fill: parent
        anchors.margins: MyScale.u(40)
        spacing: MyScale.u(40)

        Row {
            width: parent.width
            height: MyScale.u(70)
            AudioProgressTime { width: MyScale.u(200); height: parent.height; ms: song.current }
            AudioProgressBase {
                id: bar
                width: parent.width - MyScale.u(400)
                height: parent.height
                player: song
                enableProgressWave: true
                waveList: page.wave
            }
            AudioProgressTime { width: MyScale.u(200); height: parent.height; ms: song.duration }
        }

        AudioWavePreview {
            levels: page.wave
            barWidth: bar.width
            fraction: 0.6
            positionMs: song.current
            durationMs: song.duration
            text: WvnPlaybackViews.bubbleText(song.duration, 0.6)
        }

        CircleAudioProgress {
            width: MyScale.u(300)
            height: MyScale.u(300)
            player: song
            Rectangle { anchors.fill: parent; radius: width / 2; color: MyThemeStore.theme.shimmerItemColor }
        }
    }
}
