import QtQuick
import Quillon
import Wavenest.Shell

// The playing song's cover, round, floating over the scaffold's header.
MyDecoration {
    width: MyScale.u(170)
    height: width
    decoration: { MyThemeStore.theme; return MyThemeStore.theme.imageStyle.indexIconDecoration(MyScale.u(170)) }

    MySvgImage {
        anchors.centerIn: parent
        name: "music"
        size: parent.width * 0.7
    }
}
