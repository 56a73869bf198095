import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The lyric views on a generated 300-line lyric, for people to look at: the list
// ("/dev/lyric"), the picker ("/dev/lyric/picker") and the offset sheet ("/dev/lyric/offset").
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument
    property string sheet: ""

    background: Rectangle { color: MyThemeStore.themeData.scaffoldBackgroundColor }

    WvnLyricDemo { id: demo }

    LyricListBase {
        anchors.fill: parent
        source: demo.source
        enableMask: true
        topInset: Math.max(0, height / 2 - MyScale.u(150))
        bottomInset: Math.max(0, height / 2 - MyScale.u(150))
    }
    Timer {
        interval: 50
        running: true
        onTriggered: demo.source.toCurrentLine()
    }

    // the sheet of the route opens on a tap (on the kit's sheet layer)
    MyBtn {
        visible: page.sheet !== ""
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: MyScale.u(40)
        text: page.sheet === "picker" ? "选择歌词" : "调整歌词时间"
        tapAction: () => page.sheet === "picker" ? demo.showPicker() : demo.showOffset()
    }
}
