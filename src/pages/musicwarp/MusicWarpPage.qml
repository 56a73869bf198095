import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The playing song over the whole window ("/musicWarp"): the app bar, the sub-pages
// (more, lyric, cover, queue) with the progress and control bars in the column
// layout, the cover beside them in the row layout. It follows the keys, hides its
// controls in immersion and closes when pulled down. The decisions are
// MusicWarpState's; this lays out and animates.
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument
    property real routeId: 0
    // the page slides in from below and away downwards itself (the window's stack asks)
    property bool slidesOwn: false

    readonly property bool isColumn: MyLayout.isColumn
    // the view in design units
    readonly property real viewHu: height / Math.max(0.01, MyScale.factor)
    readonly property bool tall: viewHu >= 1300
    // the drag offset, a fraction of the height; the page comes in from below
    property real offset: slidesOwn && MyLayout.animated(MyLayout.Low) ? 1 : 0
    property real lastDragY: 0
    property var afterSlide: null

    // the page beneath shows while this one is pulled down or slides
    readonly property Item beneath: WvnPageStack.view && WvnPageStack.index > 0 ? WvnPageStack.view.get(WvnPageStack.index - 1) : null
    onOffsetChanged: if (beneath) beneath.visible = offset > 0
    Component.onCompleted: if (offset > 0) opening.start()

    // The window's stack pops this page: slide down first (already away after a drag).
    function slideAway(done) {
        opening.stop(); returning.stop()
        if (page.offset >= 1 || !MyLayout.animated(MyLayout.Low)) {
            done()
            return
        }
        page.afterSlide = done
        closing.duration = 300
        closing.start()
    }

    background: Item {}
    focus: true

    // the window's key events feed the page's held keys
    readonly property var win: page.Window.window
    property var attached: null
    onWinChanged: {
        if (attached && attached !== win)
            MusicWarpState.keys.detachWindow(attached)
        attached = win
        if (win)
            MusicWarpState.keys.attachWindow(win)
    }
    Component.onDestruction: if (attached) MusicWarpState.keys.detachWindow(attached)

    NumberAnimation {
        id: opening
        target: page; property: "offset"; to: 0; duration: 300
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: closing
        target: page; property: "offset"; to: 1
        onFinished: {
            // popped by the stack already: finish its pop; else leave through the navigator,
            // this page only: one opened over it during the slide stays, and this one
            // comes back beneath it
            const done = page.afterSlide
            page.afterSlide = null
            if (done)
                done()
            else if (!page.router || !page.router.backFromPage(page.routeId))
                returning.start()
        }
    }
    NumberAnimation {
        id: returning
        target: page; property: "offset"; to: 0; duration: 200
        easing.type: Easing.OutBack
    }

    Item {
        id: sheet
        width: page.width
        height: page.height
        y: page.offset * page.height

        MusicWarpBackground {
            anchors.fill: parent
            kind: MusicWarpState.cover.backgroundKind
            isColumn: page.isColumn
            palette: MusicWarpState.cover.palette
            weatherName: MusicWarpState.cover.weatherName
        }

        // the pointer keeps the controls shown; leaving hides them
        HoverHandler {
            id: hover
            enabled: MusicWarpState.chrome.canHide && !MusicWarpState.chrome.isLockTap
            cursorShape: MusicWarpState.chrome.controlsHidden ? Qt.BlankCursor : Qt.ArrowCursor
            onPointChanged: if (hovered) MusicWarpState.chrome.pointerMoved(point.scenePosition)
            onHoveredChanged: if (!hovered) MusicWarpState.chrome.pointerLeft()
        }
        TapHandler {
            enabled: MusicWarpState.chrome.canHide && !MusicWarpState.chrome.isLockTap
            gesturePolicy: TapHandler.DragThreshold
            onPressedChanged: if (pressed) MusicWarpState.chrome.setIsHideMax(false)
        }

        Column {
            id: content
            anchors.fill: parent
            anchors.bottomMargin: MyScale.u(10)

            MusicWarpAppBar {
                id: appBar
                width: parent.width
                isColumn: page.isColumn
            }

            Item {
                id: area
                width: parent.width
                height: content.height - appBar.height

                // pulling the page down closes it; up it moves at most 7 %
                DragHandler {
                    target: null
                    xAxis.enabled: false
                    enabled: !MusicWarpState.chrome.isLockTap
                    onActiveChanged: {
                        if (active) {
                            closing.stop(); returning.stop()
                            page.lastDragY = 0
                            return
                        }
                        const v = centroid.velocity.y
                        const d = MusicWarpState.chrome.dismiss(page.offset, v === 0 ? NaN : v)
                        if (d.close) {
                            closing.duration = d.duration
                            closing.start()
                        } else {
                            returning.start()
                        }
                    }
                    onTranslationChanged: {
                        const delta = translation.y - page.lastDragY
                        page.lastDragY = translation.y
                        page.offset = MusicWarpState.chrome.drag(page.offset, delta, page.height)
                    }
                }

                Loader {
                    anchors.fill: parent
                    anchors.leftMargin: page.isColumn ? 0 : MyScale.u(30)
                    anchors.rightMargin: anchors.leftMargin
                    sourceComponent: page.isColumn ? columnBody : rowBody
                }

                // the touch lock: the content takes no pointer at all
                MouseArea {
                    anchors.fill: parent
                    visible: MusicWarpState.chrome.isLockTap
                    hoverEnabled: true
                    acceptedButtons: Qt.AllButtons
                    preventStealing: true
                    onWheel: (wheel) => wheel.accepted = true
                }
            }
        }
    }

    // the music animation's waveform over the bottom of the pager; ignores the pointer
    component WaveOverlay: Item {
        readonly property var ctl: WvnNowPlaying.waveController
        readonly property int kind: WvnPlaybackViews.waveOverlayKind(ctl ? ctl.type : -1, WvnNowPlaying.wave.length)
        visible: kind !== 0
        height: MyScale.u(400)
        AudioWaveAnimation {
            anchors.fill: parent
            anchors.leftMargin: MyScale.u(50)
            anchors.rightMargin: MyScale.u(50)
            visible: parent.kind !== 0
            kind: Math.max(1, parent.kind)
            amplitude: parent.ctl ? parent.ctl.amplitude : 0
            speed: parent.ctl ? parent.ctl.speed : 0
            frequency: parent.ctl ? parent.ctl.frequency : 6
            color: parent.ctl ? parent.ctl.color : "transparent"
        }
    }

    Component {
        id: columnBody
        Column {
            Item {
                width: parent.width
                height: parent.height - progress.height - ctrl.height - MyScale.u(25)
                MusicWarpPager {
                    anchors.fill: parent
                    isColumn: true
                }
                WaveOverlay {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                }
            }
            Item { width: 1; height: MyScale.u(25) }
            AudioProgress {
                id: progress
                barName: "nowPlayingProgress"
                width: parent.width - MyScale.u(100)
                x: MyScale.u(50)
                player: MusicWarpState.controls.player
            }
            MusicWarpCtrlBar {
                id: ctrl
                width: parent.width
                isColumn: true
                viewHu: page.viewHu
            }
        }
    }

    Component {
        id: rowBody
        Row {
            // the left half: the cover, the mini lyric, the progress block, the controls
            Column {
                id: left
                width: parent.width / 2
                height: parent.height
                readonly property real pad: MyScale.u(30)
                readonly property bool showMini: MusicWarpState.currentIndex !== 1 && MusicWarpState.cover.miniLyricWanted(false)
                Item {
                    width: parent.width
                    height: parent.height - mini.height - progressBlock.height - rowCtrl.height
                    MusicWarpCover {
                        anchors.centerIn: parent
                        size: MusicWarpState.cover.rowCover(parent.height, parent.width - 2 * left.pad)
                        availableWidth: parent.width - 2 * left.pad
                        tapToPlay: false
                        rowGestures: true
                    }
                }
                MusicWarpMiniLyric {
                    id: mini
                    objectName: "nowPlayingLyricLine"
                    x: left.pad
                    width: parent.width - 2 * left.pad
                    height: left.showMini && MusicWarpState.cover.miniText !== "" ? MyScale.u(150) : 0
                    visible: height > 0
                    twoLine: false
                    fontScale: 0.6
                }
                Item {
                    id: progressBlock
                    x: left.pad
                    width: parent.width - 2 * left.pad
                    height: MyScale.u(170)
                    layer.enabled: true // repaints on its own with each position tick
                    AudioProgressTime {
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.topMargin: MyScale.u(20)
                        ms: MusicWarpState.controls.player ? MusicWarpState.controls.player.current : 0
                    }
                    AudioProgressTime {
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.topMargin: MyScale.u(20)
                        ms: MusicWarpState.controls.player ? MusicWarpState.controls.player.duration : 0
                    }
                    AudioProgressBase {
                        objectName: "nowPlayingProgress"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: MyScale.u(20)
                        player: MusicWarpState.controls.player
                        enableProgressWave: true
                    }
                }
                Item {
                    id: rowCtrl
                    width: parent.width
                    height: page.tall ? bar.height : MyScale.u(50)
                    MusicWarpCtrlBar {
                        id: bar
                        visible: page.tall
                        width: parent.width
                        isColumn: false
                        viewHu: page.viewHu
                    }
                }
            }
            // the right half: the pager, the page buttons or the controls
            Item {
                width: parent.width / 2
                height: parent.height
                Column {
                    anchors.fill: parent
                    MusicWarpPager {
                        width: parent.width
                        height: parent.height - below.height
                        isColumn: false
                    }
                    Item {
                        id: below
                        width: parent.width
                        height: page.tall ? (btns.visible ? btns.height + MyScale.u(10) : MyScale.u(10)) : rightCtrl.height
                        MusicWarpPageBtnBar {
                            id: btns
                            width: parent.width
                            visible: page.tall && !MusicWarpState.chrome.controlsHidden
                        }
                        MusicWarpCtrlBar {
                            id: rightCtrl
                            visible: !page.tall
                            width: parent.width
                            isColumn: false
                            viewHu: page.viewHu
                        }
                    }
                }
                WaveOverlay {
                      anchors.left: parent.left
                      anchors.right: parent.right
                      anchors.bottom: parent.bottom
                      anchors.bottomMargin: MyScale.u(100)
                }
            }
        }
    }
}
