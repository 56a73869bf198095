import QtQuick
import Quillon
import Wavenest.Shell

// The song's name and artist side by side (2 : 1 gap : 2), each one centred
// scrolling line; the translated defaults stand in for empty texts.
Item {
    id: root
    property string name: WvnNowPlaying.name
    property string artist: WvnNowPlaying.artist

    implicitHeight: MyScale.u(70)

    MyTextMarquee {
        id: nameText
        width: root.width * 2 / 5
        height: parent.height
        text: root.name !== "" ? root.name : "音乐"
        rFontSize: 38
        centered: true
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
    MyTextMarquee {
        x: root.width * 3 / 5
        width: root.width * 2 / 5
        height: parent.height
        text: root.artist !== "" ? root.artist : "群星"
        rFontSize: 38
        centered: true
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
