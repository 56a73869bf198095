import QtQuick
import Quillon

// A help icon; a tap opens the help text (title, Markdown) in a sheet.
// helpRequested still reports the tap.
MyBtn {
    id: root

    property string title
    property string helpText

    signal helpRequested(string title, string helpText)

    svgName: "help"
    tapAction: () => {
        MySheets.help(root.title, root.helpText)
        root.helpRequested(root.title, root.helpText)
    }
}
