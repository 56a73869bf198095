import QtQuick
import Quillon
import Wavenest.Shell

// A body centred in the page, scrolling when it does not fit.
Flickable {
    id: root

    default property alias children_: column.data

    clip: true
    contentHeight: Math.max(height, column.height + MyScale.u(200))
    boundsBehavior: Flickable.DragAndOvershootBounds

    Column {
        id: column
        width: root.width
        y: Math.max(MyScale.u(100), (root.height - height) / 2)
    }
}
