import QtQuick
import Quillon
import Wavenest.Shell

// The current lyric line (and the line it pairs with) in the scrolling lyric's
// selected-line style scaled by fontScale. A new line fades in while shrinking from
// 1.5 times its size.
Item {
    id: root

    property bool twoLine: true
    property real fontScale: 0.8
    property real topPadding: 0

    // the line it shows (read by the journey test's probe)
    readonly property string shownLine: MusicWarpState.cover.miniText
    readonly property var st: MusicWarpState.lyric.lyricStyle
    readonly property var textStyle: MyText.mainStyle({
        rFontSize: Math.trunc(st.fontSize * fontScale),
        fontWeight: st.bold ? 700 : 400,
        color: st.color !== undefined ? st.color : MyThemeStore.theme.textMainColor
    })

    clip: true

    Item {
        id: slot
        anchors.fill: parent
        anchors.topMargin: root.topPadding
        anchors.bottomMargin: root.topPadding

        Loader {
            id: line
            anchors.fill: parent
            sourceComponent: root.twoLine ? two : one
            property int index: MusicWarpState.cover.miniIndex
            onIndexChanged: swap.restart()
        }
        ParallelAnimation {
            id: swap
            NumberAnimation { target: line; property: "opacity"; from: 0; to: 1; duration: 500; easing.type: Easing.InOutQuint }
            NumberAnimation { target: line; property: "scale"; from: 1.5; to: 1; duration: 500; easing.type: Easing.InOutQuint }
        }
    }

    Component {
        id: two
        MyTextMain {
            textStyle: root.textStyle
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            text: MusicWarpState.cover.miniCompanion !== "" ? MusicWarpState.cover.miniCompanion + "\n" + MusicWarpState.cover.miniText
                                                      : MusicWarpState.cover.miniText
        }
    }
    Component {
        id: one
        Item {
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                MyTextMarquee { width: parent.width; textStyle: root.textStyle; text: MusicWarpState.cover.miniText }
                MyTextMarquee {
                    width: parent.width
                    visible: MusicWarpState.cover.miniCompanion !== ""
                    textStyle: root.textStyle
                    text: MusicWarpState.cover.miniCompanion
                }
            }
        }
    }
}
