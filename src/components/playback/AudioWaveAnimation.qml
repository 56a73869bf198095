import QtQuick
import QtQuick.Shapes
import Quillon
import Wavenest.Shell

// The music animation's Siri-style waveform: kind 1 the iOS-7 lines (one colour,
// fading back lines), kind 2 the iOS-9 coloured curves. Amplitude and speed come from
// the music animation's controller; at rest the lines lie flat and still.
Item {
    id: root

    property int kind: 1
    property real amplitude: 0
    property real speed: 0
    property real frequency: 6
    property color color: "#FFA3B4CE"
    property real phase: 0

    // the curve moves by its speed, about 30 times a second
    Timer {
        interval: 33
        repeat: true
        running: root.visible && root.speed > 0
        onTriggered: root.phase = (root.phase + 2 * Math.PI * root.speed) % (2 * Math.PI)
    }

    Repeater {
        model: root.kind === 1 ? WvnPlaybackViews.siri7Lines() : []
        Shape {
            required property var modelData
            anchors.fill: parent
            antialiasing: true
            ShapePath {
                strokeColor: Qt.rgba(root.color.r, root.color.g, root.color.b, modelData.opacity)
                strokeWidth: modelData.attenuation === 1 ? MyScale.u(3) : MyScale.u(2)
                fillColor: "transparent"
                PathPolyline {
                    path: WvnPlaybackViews.siriCurve(root.width, root.height, root.amplitude, root.frequency,
                                                     root.phase, modelData.attenuation)
                }
            }
        }
    }

    Repeater {
        model: root.kind === 2 ? WvnPlaybackViews.siri9Curves() : []
        Shape {
            required property var modelData
            anchors.fill: parent
            antialiasing: true
            ShapePath {
                strokeColor: modelData.color
                strokeWidth: MyScale.u(2)
                fillColor: Qt.rgba(modelData.color.r, modelData.color.g, modelData.color.b, 0.35)
                PathPolyline {
                    path: WvnPlaybackViews.siriCurve(root.width, root.height, root.amplitude * modelData.amplitude,
                                                     root.frequency * modelData.frequency,
                                                     root.phase + modelData.phase, 1)
                }
            }
        }
    }
    // the rest line of iOS 9
    Rectangle {
        visible: root.kind === 2
        width: parent.width
        height: Math.max(1, MyScale.u(2))
        anchors.verticalCenter: parent.verticalCenter
        color: Qt.rgba(1, 1, 1, 0.5)
    }
}
