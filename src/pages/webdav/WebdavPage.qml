import QtQuick
import Quillon
import Wavenest.Shell

// "webdav连接": the user's connections; a tap opens a connection's files.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    property bool demo: false

    title: "webdav连接"

    WvnWebdavList { id: pageConnections; demo: page.demo }

    Component {
        id: listView
        WebdavListView { connections: pageConnections }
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
