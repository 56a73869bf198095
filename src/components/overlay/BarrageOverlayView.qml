import QtQuick
import Quillon

// The desktop lyric's window content: one display by the overlay kind, over the range
// mask while a style page is open. Sizes, colours and shadows come from the store's look.
Item {
    id: root

    required property QtObject store
    // the barrage lines are painted by a window of their own above this one
    property bool bandElsewhere: false
    readonly property var look: store.look
    // 1 barrage, 2 status bar, 3 desktop, 4 gradient (draws nothing)
    readonly property int kind: store.kind

    Loader {
        anchors.fill: parent
        active: root.kind === 3
        sourceComponent: Item {
            OverlayRangeMask { anchors.fill: parent; shown: root.store.showRangeMask }
            OverlayDesktopBlock {
                width: parent.width
                store: root.store
                look: root.look
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: root.kind === 2
        sourceComponent: Item {
            Item {
                x: parent.width * (root.look.barrageDx || 0)
                y: root.look.barrageDy || 0
                width: parent.width * (root.look.barrageWidth || 0)
                height: line.height
                OverlayRangeMask { anchors.fill: parent; shown: root.store.showRangeMask }
                OverlayStatusBarLine {
                    id: line
                    width: parent.width
                    store: root.store
                    look: root.look
                }
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: root.kind === 1
        sourceComponent: Item {
            OverlayRangeMask { anchors.fill: parent; shown: root.store.showRangeMask }
            Loader {
                anchors.fill: parent
                active: !root.bandElsewhere
                sourceComponent: OverlayBarrageBand {
                    store: root.store
                    look: root.look
                }
            }
        }
    }
}
