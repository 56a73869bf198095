import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// "当前音乐频谱": the playing song's waveform as a chart, each point smoothed with its
// neighbours; "暂无音频频谱" while there is none.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument
    // the playing song's waveform unless a page feeds its own
    property var levels: WvnNowPlaying.wave
    readonly property var heights: WvnPlaybackViews.waveChart(levels)
    readonly property real chartTop: WvnPlaybackViews.waveTop(heights)

    title: "当前音乐频谱"

    function goBack() { if (router) router.back() }
    focus: true
    Keys.onBackPressed: goBack()
    Keys.onEscapePressed: goBack()

    body: Component {
        Item {
            id: bodyRoot

            MyDecoration {
                id: panel
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: mark.top
                anchors.margins: MyScale.u(30)
                decoration: { MyThemeStore.theme; MyScale.factor; return MyKit.contentBlockDecoration() }

                MyTextCross {
                    anchors.centerIn: parent
                    visible: page.heights.length === 0
                    text: "暂无音频频谱"
                }
                Canvas {
                    id: chart
                    anchors.fill: parent
                    anchors.margins: MyScale.u(30)
                    visible: page.heights.length > 0
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        const h = page.heights
                        const n = h.length
                        if (n === 0)
                            return
                        const px = i => width * i / n
                        const py = v => height - height * v / page.chartTop
                        const line = ctx.createLinearGradient(0, 0, width, 0)
                        line.addColorStop(0, "#66CCFF")
                        line.addColorStop(0.5, "#EBC2CE")
                        line.addColorStop(1, "#BAE2F4")
                        const area = ctx.createLinearGradient(0, 0, 0, height)
                        area.addColorStop(0, "#7FEBC2CE")
                        area.addColorStop(1, "#0066CCFF")
                        ctx.beginPath()
                        ctx.moveTo(px(0), py(h[0]))
                        for (let i = 1; i < n; ++i)
                            ctx.lineTo(px(i), py(h[i]))
                        ctx.lineWidth = Math.max(1, MyScale.u(1))
                        ctx.strokeStyle = line
                        ctx.stroke()
                        ctx.lineTo(px(n - 1), height)
                        ctx.lineTo(0, height)
                        ctx.closePath()
                        ctx.fillStyle = area
                        ctx.fill()
                    }
                    onWidthChanged: requestPaint()
                    onHeightChanged: requestPaint()
                    Connections {
                        target: page
                        function onHeightsChanged() { chart.requestPaint() }
                    }
                }
            }

            MyFullBtn {
                id: mark
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: MyScale.u(30)
                text: "标记"
                // marks nothing yet
                tapAction: () => {}
            }
        }
    }
}
