import QtQuick
import Quillon
import Wavenest.Shell

// While the player loads: a grey veil with four white turning dots of `size`, inset
// by a tenth of it; pointer events pass through.
Item {
    id: root

    property real size: MyScale.u(200)
    readonly property bool loading: WvnNowPlaying.isLoading

    Rectangle {
        anchors.fill: parent
        anchors.margins: root.size / 10
        visible: root.loading
        color: Qt.rgba(0.5, 0.5, 0.5, 0.4)
        MyLoadingDots {
            anchors.centerIn: parent
            kind: "rotating"
            color: "white"
            size: root.size
        }
    }
}
