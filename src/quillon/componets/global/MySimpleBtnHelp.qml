import QtQuick
import Quillon

// A help icon; a tap asks for the help text (title, Markdown) to be shown.
MyBtn {
    id: root

    property string title
    property string helpText

    signal helpRequested(string title, string helpText)

    svgName: "help"
    tapAction: () => root.helpRequested(root.title, root.helpText)
}
