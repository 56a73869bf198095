import QtQuick
import Quillon

// Renders the sheets of MySheets over the window, one modal Popup each, top-most
// last: a panel rising from the bottom over the theme's barrier colour. The column
// layout gives a full-width panel with its top corners curved on the bottom edge; the
// row layout a card curved at every corner, 50 units above the bottom. A dismissible
// sheet closes on a tap outside or a drag down. Put one in the window (Main.qml);
// while none exists, sheets complete at once without showing. Of several layers
// only the first still present draws. A page pushed over a sheet hides it until it goes.
Item {
    id: sheetLayer
    anchors.fill: parent
    // the page stack's depth: a sheet stands aside while a page opened from it is on
    // top (the task sheet's add page, the text input page), and comes back with its page
    property int routeDepth: 0

    Component.onCompleted: MySheets.attachLayer(sheetLayer)
    Component.onDestruction: MySheets.detachLayer(sheetLayer)

    // Esc closes the top sheet, never the page beneath it
    Shortcut {
        sequence: "Esc"
        enabled: MySheets.layer === sheetLayer && MySheets.sheets.length > 0
                 && MySheets.takesEscape(sheetLayer.routeDepth)
        onActivated: MySheets.escape()
    }

    Repeater {
        model: MySheets.layer === sheetLayer ? MySheets.sheets : []
        // a sheet's popup is made from its file's address: the panel's kinds (pickers,
        // inputs, setting lists) load with the first sheet, not with the first window
        Loader {
            required property MySheet modelData
            Component.onCompleted: setSource("MySheetPopup.qml", {"modelData": modelData, "sheetLayer": sheetLayer})
        }
    }
}
