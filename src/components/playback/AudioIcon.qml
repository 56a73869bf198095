import QtQuick
import Quillon
import Wavenest.Shell

// The playing song's cover: a circle that turns slowly and sends out a pulse ring
// while playing, or a rounded square; a veil with a loading animation while the
// player buffers (shown only once buffering lasts 700 ms); the "music" picture when
// there is no cover or it cannot be read. Tap and long press ask for the now-playing page.
Item {
    id: root

    property real size: MyScale.u(300)
    // the playing song's cover unless a page feeds one; a new key reloads the same source
    property url source: WvnNowPlaying.cover
    property string sourceKey: WvnNowPlaying.coverKey
    property bool circle: true
    property bool showBorder: false
    property var borderColor: null
    property real borderRadius: MyScale.u(20)
    property bool clickable: false
    // the player, the settings
    property bool playing: WvnNowPlaying.playing
    property bool loading: WvnNowPlaying.isLoading
    property bool rotateSetting: WvnNowPlaying.rotateSetting
    property bool pulseSetting: WvnNowPlaying.pulseSetting
    // a clickable icon opens the now-playing page itself
    property bool opensPage: true

    signal openRequested()
    // no cover, or it cannot be read: the owner may extract the file's own
    signal coverMissing()

    readonly property var motion: WvnPlaybackViews.iconMotion(circle, rotateSetting, pulseSetting)
    readonly property color accent: MyThemeStore.theme.waveColor
    readonly property real radius: circle ? size / 2 : borderRadius
    property real turn: 0      // 0..1 is one turn
    property real pulse: 0     // 0..1 of one pulse
    property bool veiled: false

    width: size
    height: size

    // the loading flag settles for 700 ms before the veil follows it
    Timer {
        id: loadingSettle
        interval: 700
        onTriggered: root.veiled = root.loading
    }
    onLoadingChanged: loadingSettle.restart()
    Component.onCompleted: { veiled = loading; ctrlAnimation(); coverFade.show() }
    onPlayingChanged: ctrlAnimation()
    onMotionChanged: ctrlAnimation()

    function open() {
        root.openRequested()
        if (root.opensPage)
            WvnNowPlaying.openPage()
    }

    function ctrlAnimation() {
        spin.stop(); settle.stop(); pulsing.stop(); pulseOut.stop()
        if (playing) {
            if (motion.rotate) {
                spin.from = turn
                spin.duration = 15000 * (1 - turn)
                spin.start()
            }
            if (motion.pulse)
                pulsing.start()
            return
        }
        if (motion.rotate && turn > 0 && turn < 1) {
            settle.to = WvnPlaybackViews.settleTurn(turn)
            settle.start()
        }
        pulseOut.start()
    }
    // one turn in 15 s, then again from the start
    NumberAnimation {
        id: spin
        target: root; property: "turn"; to: 1
        onFinished: { root.turn = 0; if (root.playing && root.motion.rotate) { from = 0; duration = 15000; start() } }
    }
    NumberAnimation { id: settle; target: root; property: "turn"; duration: 2000; easing.type: Easing.OutBounce
        onFinished: if (root.turn >= 1) root.turn = 0 }
    NumberAnimation { id: pulsing; target: root; property: "pulse"; from: 0; to: 1; duration: 5000; loops: Animation.Infinite }
    NumberAnimation { id: pulseOut; target: root; property: "pulse"; to: 0; duration: 650; easing.type: Easing.InOutCubic }

    // the pulse ring: grows from the cover's size to twice it and fades out
    Rectangle {
        visible: root.motion.pulse && root.pulse > 0
        anchors.centerIn: parent
        width: root.size * 2 - MyScale.u(30)
        height: width
        radius: width / 2
        scale: 0.5 + 0.5 * root.pulse
        opacity: 1 - root.pulse
        color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, root.accent.a * 0.5)
        border.width: MyScale.u(7) * (1 - root.pulse) + root.pulse
        border.color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, Math.min(3 * root.accent.a, 1))
    }

    Item {
        id: picture
        anchors.fill: parent
        rotation: root.motion.rotate ? root.turn * 360 : 0
        // the software scene draws no shader mask: the covers come clipped instead
        readonly property bool clipsPictures: GraphicsInfo.api === GraphicsInfo.Software
        readonly property real maskRadius: root.radius
        layer.enabled: !clipsPictures
        layer.smooth: true
        layer.effect: layer.enabled ? MyEffects.mask(GraphicsInfo.api) : null

        Rectangle { anchors.fill: parent; color: MyThemeStore.theme.shimmerItemColor; radius: picture.clipsPictures ? root.radius : 0 }
        MySvg {
            anchors.centerIn: parent
            name: "music"
            size: root.size * 0.5
            color: MyThemeStore.theme.accentColor
            visible: !coverFade.ready
        }
        // two pictures: the new cover loads under the shown one, then fades in over it
        Repeater {
            id: covers
            model: 2
            Image {
                required property int index
                readonly property bool front: index === coverFade.front
                // the cover asked for; `source` is it, clipped where the scene draws no mask
                property url want: ""
                source: picture.clipsPictures ? WvnImages.rounded(want, root.radius, root.size, root.size) : want
                anchors.fill: parent
                anchors.margins: 1
                asynchronous: true
                cache: !coverFade.reloading
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: Math.ceil(root.size * 2)
                sourceSize.height: picture.clipsPictures ? Math.ceil(root.size * 2) : -1
                visible: status === Image.Ready && opacity > 0
                z: front ? 1 : 0
                opacity: 0
                onStatusChanged: coverFade.settled(index)
            }
        }
    }
    QtObject {
        id: coverFade
        property int front: 0
        property bool reloading: false
        property bool ready: false
        function same(a, b) { return String(a) === String(b) }
        function show() {
            const back = covers.itemAt(1 - front)
            if (!back)
                return
            reloading = same(back.want, root.source)
            back.want = ""
            back.want = root.source
            settled(1 - front)
        }
        function settled(index) {
            const img = covers.itemAt(index)
            if (!img || index === front && same(img.want, root.source) && img.status === Image.Ready)
                return
            if (img.status === Image.Loading)
                return
            if (img.status !== Image.Ready) {
                if (img.status === Image.Error && same(img.want, root.source))
                    root.coverMissing()
                // no cover: the music picture shows through
                const shown = covers.itemAt(front)
                if (shown && same(img.want, root.source))
                    fadeOut.run(shown)
                ready = false
                return
            }
            if (!same(img.want, root.source))
                return
            front = index
            ready = true
            fadeIn.run(img, covers.itemAt(1 - index))
        }
    }
    NumberAnimation {
        id: fadeIn
        property Item under: null
        property: "opacity"
        to: 1
        duration: MyLayout.animated(MyLayout.Medium) ? 500 : 0
        function run(item, old) {
            stop()
            target = item
            under = old
            item.opacity = duration > 0 ? item.opacity : 1
            restart()
        }
        onFinished: if (under) under.opacity = 0
    }
    NumberAnimation {
        id: fadeOut
        property: "opacity"
        to: 0
        duration: MyLayout.animated(MyLayout.Medium) ? 500 : 0
        function run(item) { stop(); target = item; restart() }
    }
    onSourceChanged: coverFade.show()
    onSourceKeyChanged: coverFade.show()

    Rectangle {
        visible: root.showBorder
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: root.size / 35
        border.color: root.borderColor ? root.borderColor
                                       : Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 1)
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.clickable
        cursorShape: root.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.open()
        onPressAndHold: root.open()
    }

    // the loading veil
    Rectangle {
        id: veil
        visible: root.veiled
        anchors.fill: parent
        anchors.margins: root.size / 10
        radius: root.circle ? width / 2 : root.borderRadius
        color: Qt.rgba(0x65 / 255, 0x6D / 255, 0x78 / 255, 0.5)

        // an ink drop for a circle: rings spreading from the middle
        Repeater {
            model: root.circle && veil.visible ? 2 : 0
            Rectangle {
                required property int index
                anchors.centerIn: parent
                width: veil.width * drop
                height: width
                radius: width / 2
                color: "transparent"
                border.width: MyScale.u(4)
                border.color: Qt.rgba(1, 1, 1, 0.7 * (1 - drop))
                property real drop: 0
                SequentialAnimation on drop {
                    running: true
                    loops: Animation.Infinite
                    PauseAnimation { duration: index * 600 }
                    NumberAnimation { from: 0; to: 1; duration: 1200; easing.type: Easing.OutQuad }
                }
            }
        }
        MyLoadingDots {
            visible: !root.circle
            anchors.centerIn: parent
            kind: "rotating"
            size: Math.min(veil.width, veil.height) * 0.6
            color: Qt.rgba(1, 1, 1, 0.7)
        }
    }
}
