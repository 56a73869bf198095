import QtQuick
import QtQuick.Controls
import Quillon

// Wheels of hours (0..23), minutes and, unless `hoursMinutes`, seconds (0..59): each
// is dragged, clicked on a number, or turned a step per notch of the mouse wheel.
// `changed(seconds)` reports the picked length on every wheel change (whole minutes
// in hours-minutes mode, still given in seconds). A negative start shows zero.
Row {
    id: root
    property int initialSeconds: 0
    property bool hoursMinutes: false
    signal changed(int seconds)

    readonly property int start: Math.max(0, initialSeconds)
    function report() {
        root.changed(h.currentIndex * 3600 + m.currentIndex * 60 + (root.hoursMinutes ? 0 : s.currentIndex))
    }

    spacing: MyScale.u(40)
    height: MyScale.u(600)

    component Wheel: Tumbler {
        id: w
        property string unit
        property real pendingWheel: 0
        height: root.height
        width: MyScale.u(220)
        visibleItemCount: 5
        onMovingChanged: if (!moving) root.report()
        function pick(i) {
            if (i === currentIndex)
                return
            currentIndex = i
            root.report()
        }
        WheelHandler {
            onWheel: event => {
                const turn = MyKit.wheelTurn(w.currentIndex, w.count, w.pendingWheel, event.angleDelta.y)
                w.pendingWheel = turn.pending
                w.pick(turn.index)
            }
        }
        delegate: Component { MyTextMain {
            id: number
            required property int index
            required property var modelData
            text: (modelData < 10 ? "0" : "") + modelData
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            rFontSize: 60
            opacity: 1.0 - Math.abs(Tumbler.displacement) / (w.visibleItemCount / 2)
            TapHandler { onTapped: w.pick(number.index) }
        } }
    }
    Wheel { id: h; objectName: "hourWheel"; model: 24; currentIndex: Math.floor(root.start / 3600) % 24 }
    MyTextCross { anchors.verticalCenter: parent.verticalCenter; text: "时" }
    Wheel { id: m; objectName: "minuteWheel"; model: 60; currentIndex: Math.floor(root.start / 60) % 60 }
    MyTextCross { anchors.verticalCenter: parent.verticalCenter; text: "分" }
    Wheel { id: s; objectName: "secondWheel"; visible: !root.hoursMinutes; model: 60; currentIndex: root.start % 60 }
    MyTextCross { visible: !root.hoursMinutes; anchors.verticalCenter: parent.verticalCenter; text: "秒" }
}
