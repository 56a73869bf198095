import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The lyric menu "更多": the lyric's source, a refresh of a cloud lyric, the global
// offset and the way back to the playing line.
Popup {
    id: root

    property var rows: []

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width * 0.9 : 0, MyScale.u(1200))
    modal: true
    padding: MyScale.u(40)
    onAboutToShow: rows = MusicWarpState.lyric.lyricMenuRows()

    background: Rectangle {
        color: MyThemeStore.theme.bottomSheetColor
        radius: MyScale.u(40)
    }

    contentItem: Column {
        spacing: MyScale.u(16)
        MyTextMain { width: parent.width; text: "更多"; rFontSize: 56; horizontalAlignment: Text.AlignHCenter }
        Repeater {
            model: root.rows
            Rectangle {
                required property var modelData
                width: parent.width
                height: Math.max(MyScale.u(130), texts.height + MyScale.u(40))
                radius: MyScale.u(30)
                color: MyThemeStore.theme.contentDecoration.contentListColor
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: MyScale.u(30)
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - MyScale.u(60)
                    spacing: MyScale.u(30)
                    MySvgImage { anchors.verticalCenter: parent.verticalCenter; name: modelData.img; size: MyScale.u(70) }
                    Column {
                        id: texts
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - MyScale.u(100) - trailing.width - MyScale.u(30)
                        MyTextMain { width: parent.width; text: modelData.title; rFontSize: 44 }
                        MyTextCross { width: parent.width; text: modelData.info; rFontSize: 34; wrapMode: Text.Wrap; visible: text !== "" }
                    }
                    MyTextCross { id: trailing; anchors.verticalCenter: parent.verticalCenter; text: modelData.trailing; rFontSize: 38 }
                }
                MyGestureDetector {
                    anchors.fill: parent
                    enabled: modelData.action !== ""
                    onTapped: {
                        root.close()
                        switch (modelData.action) {
                        case "refresh": MusicWarpState.lyric.refreshLyric(); break
                        case "choose": MusicWarpState.lyric.chooseLyric(); break
                        case "offset": MusicWarpState.lyric.showOffsetSheet(); break
                        default: MusicWarpState.lyric.toCurrentLyricLine()
                        }
                    }
                }
            }
        }
    }
}
