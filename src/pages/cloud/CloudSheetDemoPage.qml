import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// One of the cloud sheets over generated rows ("/dev/cloudSheet/…"), for people to
// look at: `demo` names it. The sheets it opened close with the page.
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument
    property string demo: ""

    background: Rectangle { color: MyThemeStore.themeData.scaffoldBackgroundColor }

    WvnCloudPickerDemo { id: cloudDemos }
    WvnDriveDemo { id: driveDemos }

    // opened once the window has its size: the sheet takes its height from it
    property int sheetsBefore: 0
    property bool opened: false
    Timer {
        interval: 300
        running: true
        onTriggered: {
            page.sheetsBefore = MySheets.sheets.length
            if (["picker", "chosen", "search", "webdav"].indexOf(page.demo) >= 0)
                cloudDemos.show(page.demo)
            else
                driveDemos.show(page.demo)
            page.opened = true
        }
    }
    Component.onDestruction: {
        if (!page.opened)
            return
        for (let n = MySheets.sheets.length; n > page.sheetsBefore; --n)
            MySheets.back()
    }
}
