import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The upload task sheet over a queue caught in the middle of a run ("/dev/driveUpload").
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument

    background: Rectangle { color: MyThemeStore.themeData.scaffoldBackgroundColor }

    WvnDriveUploadDemo { id: demo }

    // opened once the window has its size: the sheet takes its height from it
    property bool sheetOpen: false
    Timer {
        interval: 300
        running: true
        onTriggered: {
            demo.show()
            page.sheetOpen = MySheets.sheets.length > 0
        }
    }
    Component.onDestruction: if (page.sheetOpen && MySheets.sheets.length > 0) MySheets.back()
}
