import QtQuick
import Quillon

// The status-bar line with its translation; a new line scales and fades in over the
// old one, which leaves with the reverse motion.
Item {
    id: bar

    required property QtObject store
    required property var look
    property Item current: null

    readonly property bool shown: store.isVisible && store.hasStatuBarLine
                                  && !(look.hideWhenPause && !store.isPlaying)
    readonly property int tag: store.hasStatuBarLine ? store.statuBarTag : 0

    visible: shown
    height: current ? current.height : 0

    function swap() {
        const old = bar.current
        bar.current = shown ? column.createObject(bar, { enter: old !== null }) : null
        if (old)
            old.leave()
    }
    onTagChanged: swap()
    onShownChanged: swap()
    Component.onCompleted: swap()

    Component {
        id: column
        Column {
            id: col
            property bool enter: false
            width: bar.width
            transformOrigin: Item.Center
            scale: enter ? 1.5 : 1
            opacity: enter ? 0 : 1

            function leave() { leaving.start() }

            Component.onCompleted: if (enter) entering.start()
            ParallelAnimation {
                id: entering
                NumberAnimation { target: col; property: "scale"; to: 1; duration: 500; easing.type: Easing.InOutQuint }
                NumberAnimation { target: col; property: "opacity"; to: 1; duration: 500; easing.type: Easing.InOutQuint }
            }
            SequentialAnimation {
                id: leaving
                ParallelAnimation {
                    NumberAnimation { target: col; property: "scale"; to: 1.5; duration: 500 }
                    NumberAnimation { target: col; property: "opacity"; to: 0; duration: 500 }
                }
                ScriptAction { script: col.destroy() }
            }

            MyTextMarquee {
                width: col.width
                centered: true
                velocity: MyKit.marqueeVelocitySlow
                text: bar.store.statuBarText
                textStyle: MyText.crossStyle({
                    color: bar.look.color,
                    fontSize: Math.max(1, bar.look.fontSize || 1),
                    fontWeight: bar.look.bold ? 700 : 400,
                    shadowStyle: bar.look.shadowStyle
                })
            }
            MyTextMarquee {
                width: col.width
                centered: true
                velocity: MyKit.marqueeVelocitySlow
                visible: bar.look.showTranslate && bar.store.statuBarTranslate.length > 0
                text: bar.store.statuBarTranslate
                textStyle: MyText.crossStyle({
                    color: bar.look.color,
                    fontSize: Math.max(1, bar.look.fontSize || 1),
                    fontWeight: bar.look.bold ? 700 : 400,
                    shadowStyle: bar.look.shadowStyle
                })
            }
        }
    }
}
