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
        topInset: Math.max(0, height / 2 - MyScale.u(150))
        bottomInset: Math.max(0, height / 2 - MyScale.u(150))
    }
    Timer {
        interval: 50
        running: true
        onTriggered: demo.source.toCurrentLine()
    }

    LyricSheetHost {
        title: "选择歌词"
        visible: page.sheet === "picker"
        LyricPickerContent { anchors.fill: parent; picker: demo.picker }
    }
    LyricSheetHost {
        title: "调整歌词时间"
        visible: page.sheet === "offset"
        LyricOffsetContent { anchors.fill: parent; sheet: demo.offsetSheet }
    }
}
