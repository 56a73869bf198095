import QtQuick
import Quillon
import Wavenest.Shell

// A tab button: the home picture (drawn once per run) or the music picture, selected
// while its tab shows.
Item {
    id: root

    property int index: 0

    implicitWidth: MyScale.u(200)
    implicitHeight: MyScale.u(200)

    MyBtn {
        objectName: "tab" + root.index // what finds it from outside
        anchors.centerIn: parent
        size: MyScale.u(160)
        svgImg: root.index === 0 ? TabsPageState.homeIcon : "music"
        shadow: true
        selected: TabsPageState.currentIndex === root.index
        tapAction: function () { TabsPageState.currentIndex = root.index }
    }
}
