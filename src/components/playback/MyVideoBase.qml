import QtQuick
import Quillon
import Wavenest.Shell

// The playing song's picture from the engine, centred over `color` and fitted by the
// audio store's video fit. While the song has no picture the fill shows.
Item {
    id: root

    property color color: "black"

    Rectangle {
        anchors.fill: parent
        color: root.color
    }
    WvnVideoSurface {
        anchors.fill: parent
    }
}
