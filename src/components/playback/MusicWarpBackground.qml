import QtQuick
import QtQuick.Shapes
import Quillon
import Wavenest.Shell

// The now-playing page's background of a kind: 0 none (the page colour), 1 a radial
// gradient in the cover's colours, 2 an animated weather scene, 3 a field of the
// cover's colours blurred soft. The page's content goes above it.
Item {
    id: root

    property int kind: 0
    property bool isColumn: false
    // the cover's palette: main, light vibrant, dark vibrant, light muted, dark muted (invalid: absent)
    property var palette: []
    property bool isDay: !MyThemeStore.isNight
    property string weatherName: ""

    readonly property color pageColor: MyThemeStore.theme.musicWarp.pageBgColor
    clip: true

    Rectangle {
        anchors.fill: parent
        color: root.kind === 2 ? MyThemeStore.themeData.scaffoldBackgroundColor : root.pageColor
    }

    Loader {
        anchors.fill: parent
        active: root.kind === 1
        sourceComponent: Shape {
            id: gradient
            readonly property var stops: WvnPlaybackViews.gradientColors(root.palette, root.isDay)
            function stop(i) { return stops.length === 0 ? "transparent" : stops[Math.min(i, stops.length - 1)] }
            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: root.isColumn ? 0 : gradient.width / 2
                    centerY: root.isColumn ? gradient.height / 2 : 0
                    focalX: centerX
                    focalY: centerY
                    centerRadius: 2 * Math.min(gradient.width, gradient.height)
                    GradientStop { position: 0; color: gradient.stop(0) }
                    GradientStop { position: gradient.stops.length > 2 ? 0.5 : 1; color: gradient.stop(1) }
                    GradientStop { position: 1; color: gradient.stop(2) }
                }
                startX: 0; startY: 0
                PathLine { x: gradient.width; y: 0 }
                PathLine { x: gradient.width; y: gradient.height }
                PathLine { x: 0; y: gradient.height }
                PathLine { x: 0; y: 0 }
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: root.kind === 2
        sourceComponent: WeatherScene { weatherName: root.weatherName }
    }

    // the software scene draws no blur: the same field comes blurred on the CPU
    readonly property bool blursOnCpu: GraphicsInfo.api === GraphicsInfo.Software
    Loader {
        anchors.fill: parent
        active: root.kind === 3 && root.blursOnCpu
        sourceComponent: Image {
            source: WvnPlaybackViews.blurredField(root.palette, width, height, MyScale.u(1))
            asynchronous: true
            fillMode: Image.Stretch
            smooth: true
        }
    }
    // named by its file's address, so the blur's effects library loads with it
    Loader {
        id: blurredField
        anchors.fill: parent
        active: root.kind === 3 && !root.blursOnCpu
        source: "MusicWarpBlurField.qml"
    }
    Binding {
        target: blurredField.item
        property: "palette"
        value: root.palette
        when: blurredField.status === Loader.Ready
    }
}
