import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The cloud views' sheets over generated rows ("/dev/cloudSheets/…"), for people to
// look at: `demo` names the sheet.
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument
    property string demo: ""

    background: Rectangle { color: MyThemeStore.themeData.scaffoldBackgroundColor }

    WvnCloudPickerDemo { id: demos }

    // opened once the window has its size: the sheet takes its height from it
    property bool sheetOpen: false
    Timer {
        interval: 300
        running: true
        onTriggered: {
            demos.show(page.demo)
            page.sheetOpen = MySheets.sheets.length > 0
        }
    }
    Component.onDestruction: if (page.sheetOpen && MySheets.sheets.length > 0) MySheets.back()
}
