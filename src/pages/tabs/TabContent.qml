import QtQuick
import Quillon
import Wavenest.Shell

// The tab shown: the home page or the music page, faded in on a change.
Item {
    id: root
    clip: true

    // false until the page has chosen its tab: a tab made before would be made for nothing
    // and faded out on the first frames
    property bool ready: true
    readonly property bool fades: root.ready && MyLayout.animated(MyLayout.Low)

    // each tab is built anew when it shows
    Loader {
        objectName: "tabsTitle"
        anchors.fill: parent
        active: root.ready && (TabsPageState.currentIndex === 0 || opacity > 0)
        opacity: TabsPageState.currentIndex === 0 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { enabled: root.fades; NumberAnimation { duration: 200 } }
        sourceComponent: HomePage {}
    }
    Loader {
        anchors.fill: parent
        active: root.ready && (TabsPageState.currentIndex === 1 || opacity > 0)
        opacity: TabsPageState.currentIndex === 1 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { enabled: root.fades; NumberAnimation { duration: 200 } }
        sourceComponent: MusicPage {}
    }
}
