import QtQuick
import Quillon
import Wavenest.Shell

// Where a route name that is not in the table leads: the page scaffold, so its back
// button and the title bar are there, with one centred line.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    body: Component {
        Item {
            MyTextMain {
                objectName: "unknownText"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width)
                text: "页面走丢了......"
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
}
