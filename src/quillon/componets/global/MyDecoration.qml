import QtQuick
import Quillon

// Draws a theme decoration behind this item's children: its shadows (outside the
// box), fill, gradient and border. The decoration comes from the theme records,
// e.g. MyThemeStore.theme.listItemDecoration(selected); null draws nothing.
Item {
    id: root

    property var decoration: null
    // the top-left corner radius in logical pixels, for clipping content alike
    readonly property real radius: painter.radius

    MyDecorationPainter {
        id: painter
        decoration: root.decoration
        factor: MyScale.factor
        x: -outset
        y: -outset
        width: root.width + 2 * outset
        height: root.height + 2 * outset
    }
}
