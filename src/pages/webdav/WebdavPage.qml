import QtQuick
import Quillon
import Wavenest.Shell

// "webdav连接": the user's connections; a tap opens a connection's files.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    required property WvnWebdavList pageState

    title: "webdav连接"

    Component {
        id: listView
        WebdavListView { connections: page.pageState }
    }
    columnBuilder: listView
    rowBuilder: listView
    rowSecondaryBuilder: Component {
        Item {
            MySvg {
                anchors.centerIn: parent
                name: "cloud"
                size: Math.max(1, Math.min(parent.width, parent.height) / 2)
            }
        }
    }

    MyListPromptLayer {}
}
