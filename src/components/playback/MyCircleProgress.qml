import QtQuick
import Quillon
import Wavenest.Shell

// One ring: an arc of `progress` (0..100, 100 a full turn) growing symmetrically from
// the ring's bottom, animated from the last value over 300 ms; `content` inside.
Item {
    id: root
    property int progress: 0
    property color color: MyKit.accentChipColor
    default property alias content: inner.data
    property real shown: 0

    Component.onCompleted: shown = progress
    Behavior on shown { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
    onProgressChanged: shown = progress

    Canvas {
        id: ring
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const w = MyScale.u(25)
            const r = Math.min(width, height) / 2 - w / 2
            const sweep = WvnPlaybackViews.sweepAngle(root.shown)
            if (sweep <= 0)
                return
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, Math.PI / 2 - sweep / 2, Math.PI / 2 + sweep / 2, false)
            ctx.lineWidth = w - MyScale.u(6)
            ctx.lineCap = "round"
            ctx.strokeStyle = root.color
            ctx.stroke()
        }
    }
    onShownChanged: ring.requestPaint()
    onColorChanged: ring.requestPaint()

    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: MyScale.u(25)
    }
}
