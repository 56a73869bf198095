import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The standard body: the blocks in a bouncing list, above an optional full-width button.
Item {
    id: root

    property var padding: [0, 0, 0, 0] // left, right, bottom, top in units
    property Component bottomButton: null
    default property alias children_: column.data

    Flickable {
        id: list
        width: parent.width
        height: parent.height - (button.item ? button.height : 0)
        contentHeight: column.height + MyScale.u(root.padding[2] + root.padding[3])
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        Column {
            id: column
            x: MyScale.u(root.padding[0])
            y: MyScale.u(root.padding[3])
            width: list.width - MyScale.u(root.padding[0] + root.padding[1])
        }
    }
    Loader {
        id: button
        anchors.bottom: parent.bottom
        width: parent.width
        sourceComponent: root.bottomButton
    }
}
