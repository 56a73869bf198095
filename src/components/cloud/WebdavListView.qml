import QtQuick
import Quillon
import Wavenest.Shell

// The WebDAV connections: name, description and the access tag; the empty view asks
// to sign in or offers "添加连接".
MyList {
    id: root
    property QtObject connections: null

    objectName: "webdavList"
    store: connections ? connections.list : null
    itemInfo: infoHook
    itemTag: tagHook
    empty: emptyHook

    Component {
        id: infoHook
        Column {
            property var row
            property int rowIndex
            spacing: MyScale.u(8)
            leftPadding: MyScale.u(30)
            MyTextMain {
                width: parent.width - parent.leftPadding
                text: row ? row.name : ""
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MyTextCross {
                width: parent.width - parent.leftPadding
                visible: row && row.depict !== ""
                text: row ? row.depict : ""
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    Component {
        id: tagHook
        Item {
            property var row
            property int rowIndex
            implicitWidth: tag.visible ? tag.width : 0
            implicitHeight: tag.height
            MyTag {
                id: tag
                visible: row && row.tag !== ""
                text: row ? row.tag : ""
            }
        }
    }
    Component {
        id: emptyHook
        Column {
            width: parent ? parent.width : 0
            spacing: MyScale.u(40)
            Item { width: 1; height: MyScale.u(150) }
            MyTextMain {
                anchors.horizontalCenter: parent.horizontalCenter
                height: root.connections && !root.connections.signedIn ? MyScale.u(400) : implicitHeight
                text: root.connections && !root.connections.signedIn ? "请先登录账号" : "空空如也~"
            }
            MyBtn {
                objectName: "webdavEmptyAdd"
                visible: root.connections && root.connections.signedIn
                anchors.horizontalCenter: parent.horizontalCenter
                svgName: "addtion"
                text: "添加连接"
                shadow: true
                tapAction: () => root.connections.add()
            }
        }
    }
}
