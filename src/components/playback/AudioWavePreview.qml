import QtQuick
import Quillon
import Wavenest.Shell

// The waveform preview over a progress bar: a card with the song's waveform as a
// curve (one point per 4 pixels at most), a dot at the hovered point, a line at the
// playing point, and the time bubble under it.
Column {
    id: root
    property var levels: []
    property real barWidth: 0
    property real fraction: 0
    property real positionMs: 0
    property real durationMs: 0
    property string text: ""
    readonly property var points: WvnPlaybackViews.wavePoints(levels, barWidth)
    readonly property real chartTop: WvnPlaybackViews.waveTop(points)
    readonly property int hovered: WvnPlaybackViews.hoveredIndex(points.length, fraction)
    readonly property int playing: WvnPlaybackViews.playIndex(points.length, positionMs, durationMs)

    spacing: MyScale.u(10)

    MyDecoration {
        width: root.barWidth + MyScale.u(60)
        height: MyScale.u(300)
        decoration: MyKit.contentBlockDecoration()
        Canvas {
            id: chart
            anchors.fill: parent
            anchors.margins: MyScale.u(20)
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const n = root.points.length
                if (n === 0)
                    return
                const px = i => width * i / n
                const py = v => height - height * v / root.chartTop
                const line = ctx.createLinearGradient(0, 0, width, 0)
                line.addColorStop(0, "#66CCFF")
                line.addColorStop(0.5, "#EBC2CE")
                line.addColorStop(1, "#BAE2F4")
                const area = ctx.createLinearGradient(0, 0, 0, height)
                area.addColorStop(0, "#7FEBC2CE")
                area.addColorStop(1, "#0066CCFF")
                ctx.beginPath()
                ctx.moveTo(px(0), py(root.points[0]))
                for (let i = 1; i < n; ++i) {
                    const mx = (px(i - 1) + px(i)) / 2
                    ctx.quadraticCurveTo(px(i - 1), py(root.points[i - 1]), mx, (py(root.points[i - 1]) + py(root.points[i])) / 2)
                }
                ctx.lineTo(px(n - 1), py(root.points[n - 1]))
                ctx.lineWidth = MyScale.u(4)
                ctx.strokeStyle = line
                ctx.stroke()
                ctx.lineTo(px(n - 1), height)
                ctx.lineTo(0, height)
                ctx.closePath()
                ctx.fillStyle = area
                ctx.fill()
                if (root.playing >= 0 && root.playing < n) {
                    ctx.beginPath()
                    ctx.moveTo(px(root.playing), py(root.points[root.playing]))
                    ctx.lineTo(px(root.playing), height)
                    ctx.lineWidth = MyScale.u(6)
                    ctx.strokeStyle = "#66CCFF"
                    ctx.stroke()
                }
                if (root.hovered >= 0 && root.hovered < n) {
                    ctx.beginPath()
                    ctx.arc(px(root.hovered), py(root.points[root.hovered]), MyScale.u(8), 0, 2 * Math.PI)
                    ctx.fillStyle = "#EBC2CE"
                    ctx.fill()
                }
            }
            Connections {
                target: root
                function onPointsChanged() { chart.requestPaint() }
                function onHoveredChanged() { chart.requestPaint() }
                function onPlayingChanged() { chart.requestPaint() }
            }
        }
    }

    MyDecoration {
        width: label.implicitWidth + MyScale.u(30)
        height: label.implicitHeight + MyScale.u(20)
        decoration: MyKit.bubbleDecoration()
        MyTextMain {
            id: label
            anchors.centerIn: parent
            rFontSize: 42
            color: MyKit.onAccentColor
            maximumLineCount: 1
            text: root.text
        }
    }
}
