import QtQuick
import Quillon

// Exactly boxWidth by boxHeight units; a missing side follows the child.
Item {
    id: root

    property var boxWidth: null
    property var boxHeight: null
    default property alias content: holder.data

    implicitWidth: boxWidth !== null ? MyScale.u(boxWidth) : holder.childrenRect.width
    implicitHeight: boxHeight !== null ? MyScale.u(boxHeight) : holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
}
