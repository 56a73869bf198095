import QtQuick
import QtQuick.Controls

// Where a route name that is not in the table leads.
Page {
    property QtObject router
    property string routeName
    property var routeArgument

    Label {
        objectName: "unknownText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width)
        text: "页面走丢了......"
        elide: Text.ElideRight
    }
}
