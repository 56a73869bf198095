import QtQuick
import Quillon
import Wavenest.Shell

// The tab shown: the home page or the music page, faded in on a change.
Item {
    id: root
    clip: true

    // each tab is built anew when it shows
    Loader {
        objectName: "tabsTitle"
        anchors.fill: parent
        active: TabsPageState.currentIndex === 0 || opacity > 0
        opacity: TabsPageState.currentIndex === 0 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: MyLayout.animated(MyLayout.Low) ? 200 : 0 } }
        sourceComponent: HomePage {}
    }
    Loader {
        anchors.fill: parent
        active: TabsPageState.currentIndex === 1 || opacity > 0
        opacity: TabsPageState.currentIndex === 1 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: MyLayout.animated(MyLayout.Low) ? 200 : 0 } }
        sourceComponent: MusicPage {}
    }
}
