import QtQuick
import Quillon
import Wavenest.Shell

// The lyric sub-page: the scrolling lyric of the playing song, and under it a bar
// to the lyric menu, the desktop lyric and back to the current line.
Item {
    id: root

    readonly property bool barShown: !MusicWarpState.chrome.controlsHidden

    Item {
        id: body
        anchors.top: parent.top
        anchors.topMargin: root.height / 20
        width: parent.width
        height: parent.height - bar.height - MyScale.u(30) - 2 * root.height / 20

        MyTextCross {
            anchors.centerIn: parent
            visible: !MusicWarpState.lyric.hasLyric || MusicWarpState.lyric.lyricLineCount === 0
            text: MusicWarpState.lyric.hasLyric ? "『空空如也』" : "『暂无歌词』"
        }
        LyricList {
            anchors.fill: parent
            visible: MusicWarpState.lyric.lyricLineCount > 0
            // the white fallback reads only over the blurred colours or a night theme
            isWarpStyle: MusicWarpState.cover.backgroundKind === 3 || MyThemeStore.isNight
        }
    }

    Item {
        id: bar
        anchors.bottom: parent.bottom
        anchors.bottomMargin: MyScale.u(30)
        width: parent.width
        height: root.barShown ? MyScale.u(128) : 0
        clip: true
        Behavior on height { enabled: MyLayout.animated(MyLayout.Medium); NumberAnimation { duration: 150 } }

        Row {
            anchors.centerIn: parent
            spacing: (bar.width - 3 * MyScale.u(128)) / 4
            MyBtn { svgName: "menu"; tapAction: () => lyricMenu.open() }
            MyBtn {
                objectName: "overlayBtn"
                svgImg: "lyric"
                text: MusicWarpState.lyric.overlayText()
                selected: { MusicWarpState.lyric.overlayTap.isLoading; return MusicWarpState.lyric.overlayShown() }
                asyncTap: MusicWarpState.lyric.overlayTap
            }
            MyBtn { svgImg: "target"; tapAction: () => MusicWarpState.lyric.toCurrentLyricLine() }
        }
    }

    MusicWarpLyricMenu { id: lyricMenu }
}
