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
        property bool playing: true
    }
    readonly property var wave: {
        const out = []
        for (let i = 0; i < 2150; ++i)
            out.push(Math.round(200 + 180 * Math.sin(i / 37) * Math.cos(i / 11)))
        return out
    }
    // a cover's palette: main, light vibrant, dark vibrant, light muted, dark muted
    readonly property var palette: ["#FF7CC4E5", "#FFF2B5C8", "#FF3A5A8C", "#FFE8EEF2", "#FF4A3F55"]
    readonly property real gap: MyScale.u(30)
    readonly property real cell: (width - 2 * gap - 3 * gap) / 4

    Flickable {
        anchors.fill: parent
        contentHeight: content.height + 2 * page.gap
        clip: true

        Column {
            id: content
            x: page.gap
            y: page.gap
            width: page.width - 2 * page.gap
            spacing: page.gap

            AudioInfo { width: parent.width; name: "夜航星"; artist: "" }

            AudioProgress { id: progress; width: parent.width; player: song; waveList: page.wave; waveAllowed: true }

            Row {
                spacing: page.gap
                // the sheets' compact player, and two equaliser bands
                AudioProgressHelp { width: (content.width - page.gap) / 2; player: song }
                Column {
                    width: (content.width - page.gap) / 2
                    MyVerticalSlider { width: parent.width; hzText: "60"; value: 4.5 }
                    MyVerticalSlider { width: parent.width; hzText: "1k"; value: -12 }
                }
            }

            Row {
                spacing: page.gap
                AudioWavePreview {
                    levels: page.wave
                    barWidth: content.width - MyScale.u(400) - page.cell - page.gap - MyScale.u(60)
                    fraction: 0.6
                    positionMs: song.current
                    durationMs: song.duration
                    text: WvnPlaybackViews.bubbleText(song.duration, 0.6)
                }
                CircleAudioProgress {
                    width: page.cell * 0.8
                    height: width
                    player: song
                    AudioIcon { anchors.fill: parent; size: width; playing: true; source: ""
                                rotateSetting: true; pulseSetting: true; loading: false }
                }
            }

            // the four backgrounds: none, gradient, weather (snow by day, rain by night), mask
            Row {
                spacing: page.gap
                Repeater {
                    model: ["无", "渐变色", "天气", "模糊"]
                    MusicWarpBackground {
                        required property int index
                        required property string modelData
                        width: page.cell
                        height: page.cell * 0.62
                        kind: index
                        palette: page.palette
                        weatherName: MyThemeStore.isNight ? "lightRainy" : "heavySnow"
                        MyTextMain {
                            anchors.centerIn: parent
                            text: parent.modelData
                            rFontSize: 36
                            color: parent.kind === 3 ? "white" : MyThemeStore.theme.textMainColor
                        }
                    }
                }
            }

            // the music animation's kinds, and the covers: beat, square while buffering
            Row {
                spacing: page.gap
                AudioWaveAnimation {
                    width: page.cell; height: page.cell * 0.5
                    kind: 1; amplitude: 0.45; speed: 0.05
                }
                AudioWaveAnimation {
                    width: page.cell; height: page.cell * 0.5
                    kind: 2; amplitude: 0.8; speed: 0.08
                }
                Item {
                    width: page.cell; height: page.cell * 0.5
                    AudioIcon {
                        anchors.centerIn: parent
                        size: parent.height * 0.8
                        scale: 0.8 + 0.4 * 0.75
                        pulseSetting: false
                        rotateSetting: false
                        source: ""
                        playing: false
                        loading: false
                    }
                }
                Item {
                    width: page.cell; height: page.cell * 0.5
                    AudioIcon {
                        anchors.centerIn: parent
                        size: parent.height * 0.9
                        circle: false
                        showBorder: true
                        loading: true
                        source: ""
                        playing: false
                    }
                }
            }
        }
    }
}
