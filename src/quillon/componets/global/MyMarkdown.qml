import QtQuick
import Quillon

// Markdown text; links open in the browser only when they are web addresses.
// With shrinkWrap the view never scrolls and takes its content's height.
Flickable {
    id: root

    property string data: ""
    property var padding: [50, 50, 70, 70] // left, right, bottom, top in units
    property bool shrinkWrap: false

    implicitHeight: shrinkWrap ? contentHeight : MyScale.u(600)
    contentWidth: width
    contentHeight: body.implicitHeight + MyScale.u(padding[2] + padding[3])
    interactive: !shrinkWrap
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: !shrinkWrap

    MyTextCross {
        id: body
        x: MyScale.u(root.padding[0])
        y: MyScale.u(root.padding[3])
        width: root.width - MyScale.u(root.padding[0] + root.padding[1])
        text: { MyThemeStore.theme; return MyKit.markdownHtml(root.data, MyThemeStore.theme.accentColor) }
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        elide: Text.ElideNone
        onLinkActivated: link => MyKit.openUrl(link)

        HoverHandler {
            cursorShape: body.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }
}
