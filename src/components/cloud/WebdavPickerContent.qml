import QtQuick
import Quillon
import Wavenest.Shell

// "Webdav 选择连接": the connections; a tap opens the connection's files.
Item {
    id: root
    property QtObject picker: null

    WebdavListView {
        anchors.fill: parent
        connections: root.picker ? root.picker.connections : null
    }
    MyListPromptLayer {}
}
