import QtQuick
import Quillon
import Wavenest.Shell

// A list of the music cloud's files: cover, name and artist; the upload button in
// the control bar (the list's own chip counts); "『空空如也』" with "上传歌曲" when empty.
MyList {
    id: root
    property QtObject cloud: null

    objectName: "musicCloudList"
    store: cloud ? cloud.list : null
    itemLeading: leadingHook
    itemInfo: infoHook
    controlContent: controlHook
    empty: emptyHook

    Component {
        id: leadingHook
        Item {
            property var row
            property int rowIndex
            MySvg {
                anchors.centerIn: parent
                visible: row && !row.isFile
                name: "folder"
                size: parent.width * 0.7
            }
            MySongIcon {
                visible: row && row.isFile
                anchors.fill: parent
                source: row && row.isFile ? row.cover : ""
                radius: MyScale.r(25)
                clearMemoryCacheWhenDispose: root.store ? root.store.count < 30 : false
            }
        }
    }
    Component {
        id: infoHook
        Column {
            property var row
            property int rowIndex
            spacing: MyScale.u(8)
            leftPadding: MyScale.u(25)
            MyTextMain {
                width: parent.width - parent.leftPadding
                text: row ? row.name : ""
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MyTextCross {
                width: parent.width - parent.leftPadding
                visible: row && row.isFile
                text: row ? row.artist : ""
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    Component {
        id: controlHook
        Row {
            spacing: MyScale.u(10)
            MyListKitBtn {
                objectName: "cloudUpload"
                visible: root.cloud && root.cloud.canUpload && root.store && !root.store.isEdit
                svgName: "upload"
                onTapped: root.cloud.upload()
            }
        }
    }
    Component {
        id: emptyHook
        Column {
            width: parent ? parent.width : 0
            height: MyScale.u(600)
            spacing: MyScale.u(40)
            Item { width: 1; height: MyScale.u(150) }
            MyTextMain {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "『空空如也』"
            }
            MyBtn {
                objectName: "cloudEmptyUpload"
                visible: root.cloud && root.cloud.canUpload
                anchors.horizontalCenter: parent.horizontalCenter
                svgName: "upload"
                text: "上传歌曲"
                shadow: true
                tapAction: () => root.cloud.upload()
            }
        }
    }
}
