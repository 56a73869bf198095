import QtQuick
import Quillon

// A page's two layouts: the column body when the view is taller than wide, else
// the row body with the optional secondary body at its right, sharing the width by
// bodyRatio.
Item {
    id: root

    property real bodyRatio: 0.5
    property Component columnBody: null
    property Component rowBody: null
    property Component rowSBody: null
    readonly property bool isColumn: MyLayout.isColumn
    readonly property real ratio: isColumn ? 0.5 : bodyRatio
    readonly property bool secondary: !isColumn && rowSBody !== null

    Loader {
        id: body
        width: root.secondary ? root.width * root.ratio : root.width
        height: root.height
        sourceComponent: root.isColumn ? root.columnBody : root.rowBody
    }
    Loader {
        x: body.width
        width: root.width - body.width
        height: root.height
        active: root.secondary
        sourceComponent: root.rowSBody
    }
}
