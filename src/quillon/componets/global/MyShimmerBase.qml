import QtQuick
import Quillon

// A square of `size` units with a white-glowing disc of half that size behind the
// picture placed inside (the default property).
Item {
    id: root
    property real size: 64
    default property alias child: holder.data

    implicitWidth: MyScale.u(size)
    implicitHeight: MyScale.u(size)

    Rectangle {
        anchors.centerIn: parent
        width: parent.width / 2 + 2 * MyScale.u(16)
        height: width
        radius: width / 2
        color: "#3FFFFFFF"
    }
    Rectangle {
        anchors.centerIn: parent
        width: parent.width / 2
        height: width
        radius: width / 2
        color: "#7FFFFFFF"
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
