import QtQuick
import Quillon
import Wavenest.Shell

// An animated weather scene drawn with plain items: a sky, a sun or a moon, drifting
// clouds, falling snow or rain, lightning and haze, as the weather type asks.
Item {
    id: root

    property string weatherName: ""
    readonly property var scene: WvnPlaybackViews.weatherScene(weatherName)
    readonly property bool rain: scene.particle === "rain"
    clip: true

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: root.scene.skyTop }
            GradientStop { position: 1; color: root.scene.skyBottom }
        }
    }

    // the sun with its glow, or the moon
    Rectangle {
        visible: root.scene.sun || root.scene.moon
        x: root.width * 0.72
        y: root.height * 0.08
        width: Math.min(root.width, root.height) * (root.scene.sun ? 0.22 : 0.14)
        height: width
        radius: width / 2
        color: root.scene.sun ? "#FFF6D365" : "#FFF4F1E1"
        Rectangle {
            anchors.centerIn: parent
            width: parent.width * 1.8
            height: width
            radius: width / 2
            color: root.scene.sun ? "#33FFE9A0" : "#1AF4F1E1"
            SequentialAnimation on scale {
                loops: Animation.Infinite
                NumberAnimation { from: 0.9; to: 1.1; duration: 3000; easing.type: Easing.InOutSine }
                NumberAnimation { from: 1.1; to: 0.9; duration: 3000; easing.type: Easing.InOutSine }
            }
        }
    }

    // clouds drift across, each at its own height and pace
    Repeater {
        model: root.scene.clouds
        Item {
            id: cloud
            required property int index
            readonly property real w: root.width * (0.35 + 0.1 * (index % 3))
            width: w
            height: w * 0.35
            y: root.height * (0.04 + 0.09 * index)
            opacity: 0.9 - 0.08 * index
            NumberAnimation on x {
                loops: Animation.Infinite
                from: -cloud.w + (root.width + cloud.w) * ((cloud.index * 0.37) % 1)
                to: root.width
                duration: 60000 + cloud.index * 9000
            }
            Rectangle { x: 0; y: parent.height * 0.4; width: parent.width; height: parent.height * 0.6
                        radius: height / 2; color: root.scene.cloudColor }
            Rectangle { x: parent.width * 0.15; y: parent.height * 0.1; width: parent.width * 0.4
                        height: width * 0.8; radius: width / 2; color: root.scene.cloudColor }
            Rectangle { x: parent.width * 0.45; y: 0; width: parent.width * 0.35
                        height: width; radius: width / 2; color: root.scene.cloudColor }
        }
    }

    // snow flakes sway as they fall; rain streaks fall straight and fast
    Repeater {
        model: root.scene.particle === "" ? [] : WvnPlaybackViews.particleSeeds(root.scene.particles)
        Rectangle {
            id: drop
            required property var modelData
            readonly property real unit: MyScale.u(1)
            width: root.rain ? Math.max(1, unit * 3) : unit * (6 + 10 * modelData.size)
            height: root.rain ? unit * (30 + 30 * modelData.size) : width
            radius: width / 2
            color: root.scene.particleColor
            x: root.width * modelData.x
            y: -height
            property real sway: 0
            transform: Translate { x: root.rain ? 0 : drop.sway }
            readonly property int fall: root.rain ? 700 + 500 * (1 - modelData.speed) : 7000 + 6000 * (1 - modelData.speed)
            SequentialAnimation on y {
                loops: Animation.Infinite
                PauseAnimation { duration: drop.fall * drop.modelData.delay }
                NumberAnimation { from: -drop.height; to: root.height; duration: drop.fall }
            }
            SequentialAnimation on sway {
                running: !root.rain
                loops: Animation.Infinite
                NumberAnimation { from: -drop.unit * 20; to: drop.unit * 20; duration: 2200; easing.type: Easing.InOutSine }
                NumberAnimation { from: drop.unit * 20; to: -drop.unit * 20; duration: 2200; easing.type: Easing.InOutSine }
            }
        }
    }

    // a flash now and then
    Rectangle {
        anchors.fill: parent
        visible: root.scene.lightning
        color: "#FFFFFFFF"
        opacity: 0
        SequentialAnimation on opacity {
            running: root.scene.lightning
            loops: Animation.Infinite
            PauseAnimation { duration: 5200 }
            NumberAnimation { to: 0.55; duration: 60 }
            NumberAnimation { to: 0; duration: 160 }
            NumberAnimation { to: 0.35; duration: 60 }
            NumberAnimation { to: 0; duration: 400 }
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: root.scene.haze > 0
        color: root.scene.hazeColor
        opacity: root.scene.haze
    }
}
