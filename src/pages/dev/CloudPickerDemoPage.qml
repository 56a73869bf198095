import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The music cloud's or a WebDAV connection's song picker over generated rows
// ("/dev/cloudPicker", "/dev/webdavPicker").
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument

    background: Rectangle { color: MyThemeStore.themeData.scaffoldBackgroundColor }

    WvnCloudPickerDemo { id: demo }

    // opened once the window has its size: the sheet takes its height from it
    property bool sheetOpen: false
    Timer {
        interval: 300
        running: true
        onTriggered: {
            demo.show(page.routeName === "/dev/webdavPicker" ? "webdav" : "cloud")
            page.sheetOpen = MySheets.sheets.length > 0
        }
    }
    Component.onDestruction: if (page.sheetOpen && MySheets.sheets.length > 0) MySheets.back()
}
