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

    // the sheets open on the kit's sheet layer once the page stands, and go with it
    property bool sheetOpen: false
    Component.onCompleted: {
        if (page.sheet === "picker")
            demo.showPicker()
        else if (page.sheet === "offset")
            demo.showOffset()
        page.sheetOpen = page.sheet !== "" && MySheets.sheets.length > 0
    }
    Component.onDestruction: if (page.sheetOpen && MySheets.sheets.length > 0) MySheets.back()
}
