import QtQuick
import Quillon
import Wavenest.Shell

// The playing song's cover, round and turning, floating over the scaffold's header.
MyDecoration {
    width: MyScale.u(170)
    height: width
    decoration: { MyThemeStore.theme; return MyThemeStore.theme.imageStyle.indexIconDecoration(MyScale.u(170)) }

    AudioIcon {
        anchors.fill: parent
        anchors.margins: MyScale.u(8)
        size: width
        clickable: true
    }
}
