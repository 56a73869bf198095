import QtQuick
import Quillon

// Children in a row (horizontal) or a column, as small as their content, scrolling
// along that axis with springy ends; `centered` centres the line in the view.
Flickable {
    id: root

    property int axis: Qt.Horizontal
    property bool centered: false
    property var padding: [0, 0, 0, 0] // left, right, bottom, top in units
    property real spacing: 0
    default property alias content: line.data

    readonly property bool horizontal: axis === Qt.Horizontal
    readonly property real padLeft: MyScale.u(padding[0])
    readonly property real padTop: MyScale.u(padding[3])

    implicitWidth: line.width + MyScale.u(padding[0] + padding[1])
    implicitHeight: line.height + MyScale.u(padding[2] + padding[3])
    contentWidth: Math.max(width, implicitWidth)
    contentHeight: Math.max(height, implicitHeight)
    flickableDirection: horizontal ? Flickable.HorizontalFlick : Flickable.VerticalFlick
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: true

    Grid {
        id: line
        rows: root.horizontal ? 1 : -1
        columns: root.horizontal ? -1 : 1
        spacing: root.spacing
        verticalItemAlignment: Grid.AlignVCenter
        horizontalItemAlignment: Grid.AlignHCenter
        x: root.centered && root.horizontal ? Math.max(root.padLeft, (root.width - width) / 2) : root.padLeft
        y: root.centered && !root.horizontal ? Math.max(root.padTop, (root.height - height) / 2)
            : root.horizontal ? Math.max(root.padTop, (root.height - height) / 2) : root.padTop
    }
}
