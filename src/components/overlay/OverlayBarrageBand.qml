import QtQuick
import Quillon

// The barrage: every line flies from the band's right edge to past its left edge in
// its lane. The motion is an animator, so it runs on the render thread where there is
// one; a line's start and speed are fixed when it is made, and its text and shadows are
// one image drawn once.
Item {
    id: band

    required property QtObject store
    required property var look

    Repeater {
        model: band.store.barrageLines
        delegate: OverlayLyricText {
            id: line
            required property string content
            required property real laneY
            required property real textWidth
            required property real born
            required property bool selected
            required property bool drawn

            visible: drawn
            look: band.look
            text: content
            lineColor: selected ? band.look.selectColor : band.look.color
            y: laneY
            // the line enters at the right edge and its right end reaches the left edge after 10 s
            readonly property real speed: (band.width + textWidth) / 10000
            readonly property real age: Math.max(0, band.store.nowMs() - born)

            XAnimator on x {
                running: line.drawn
                from: band.width - line.speed * line.age
                to: band.width - line.speed * 11000
                duration: Math.max(0, 11000 - line.age)
            }
        }
    }
}
