import QtQuick

// Taps anywhere in its bounds, transparent parts too, without hiding them from the
// views beneath; the hand cursor over it.
Item {
    id: root

    signal tapped()

    TapHandler {
        enabled: root.enabled
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: root.tapped()
    }
    HoverHandler {
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
    }
}
