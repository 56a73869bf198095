import QtQuick
import Quillon

// The rows of a MySimpleListController of setting rows (MySettingListItemData_c):
// a leading tile, title and explanation, and a switch, a value or an arrow at the end
// (or on the title line). Placeholders while the controller is loading. A tap goes to
// controller.tap(index); `selectedRows` are drawn highlighted with the accent bar.
// isInContent: inside a content block (no side insets, the inner colours).
Flickable {
    id: root

    property MySimpleListController controller: null
    property bool isInContent: false
    property var selectedRows: []
    // null: the default insets (none in a block, else 50 left and right)
    property var padding: null
    property bool shrinkWrap: false

    readonly property real inset: padding !== null ? MyScale.u(padding) : isInContent ? 0 : MyScale.u(50)

    implicitWidth: MyScale.u(900)
    implicitHeight: shrinkWrap ? contentHeight : MyScale.u(900)
    contentHeight: controller && controller.isAllShimmer ? shimmer.height : rows.height
    clip: true
    boundsBehavior: Flickable.DragAndOvershootBounds

    MyShimmerSimpleList {
        id: shimmer
        visible: root.controller !== null && root.controller.isAllShimmer
        x: root.inset
        width: root.width - 2 * root.inset
    }

    Column {
        id: rows
        visible: !shimmer.visible
        x: root.inset
        width: root.width - 2 * root.inset
        Repeater {
            model: root.controller ? root.controller.rows : []
            MySettingRow {
                required property var modelData
                required property int index
                width: rows.width
                row: modelData
                rowIndex: index
                isInContent: root.isInContent
                selected: root.selectedRows.indexOf(index) >= 0
                onTapped: root.controller.tap(index)
            }
        }
    }
}
