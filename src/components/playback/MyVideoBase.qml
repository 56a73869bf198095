import QtQuick
import Quillon
import Wavenest.Shell

// The playing song's picture from the engine of `audio` (the audio store), centred over
// `color` and fitted by the store's video fit. While the song has no picture the fill shows.
Item {
    id: root

    property color color: "black"
    property alias audio: surface.audio

    Rectangle {
        anchors.fill: parent
        color: root.color
    }
    WvnVideoSurface {
        id: surface
        anchors.fill: parent
    }
}
