import QtQuick
import Quillon
import Wavenest.Shell

// The cover sub-page of the column layout: the cover, and the current lyric line
// under it when the mini lyric is wanted.
Item {
    id: root

    readonly property bool wantMini: MusicWarpState.cover.miniLyricWanted(true)
    readonly property real roomHu: height / MyScale.factor
    readonly property real roomWu: width / MyScale.factor
    readonly property var geo: { MusicWarpState.lyric.hasLyric; return MusicWarpState.cover.coverGeometry(roomHu, roomWu) }
    readonly property real b: MyScale.u(geo.x)
    readonly property real e: MyScale.u(geo.y)
    readonly property bool showMini: wantMini && MusicWarpState.lyric.lyricLineCount >= 3

    Column {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        Item {
            width: parent.width
            height: root.wantMini ? root.b + root.e / 3 : root.height
            MusicWarpCover {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: root.wantMini ? parent.bottom : undefined
                anchors.verticalCenter: root.wantMini ? undefined : parent.verticalCenter
                size: root.b
                availableWidth: root.width
            }
        }
        MusicWarpMiniLyric {
            visible: root.wantMini
            x: MyScale.u(50)
            width: parent.width - MyScale.u(100)
            height: root.showMini ? Math.max(0, root.height - root.b - root.e) : 0
            topPadding: root.e / 3
            twoLine: true
            fontScale: 0.8
            Behavior on height { enabled: MyLayout.animated(MyLayout.Medium); NumberAnimation { duration: 300 } }
        }
    }
}
