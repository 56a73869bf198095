import QtQuick
import Quillon

// A cloud drive's folder list: the path bar with "up" (and the upload button where the
// list uploads), folders and song files, load more at the end. What a tap or a control does is the folder list's (C++).
MyList {
    id: root
    property QtObject files: null // PagedFolderList

    store: files ? files.list : MyListDefaults.none
    itemLeading: leadingHook
    itemInfo: infoHook
    controlContent: pathHook

    Component {
        id: pathHook
        Row {
            spacing: MyScale.u(10)
            MyListKitBtn {
                objectName: "folderUp"
                svgName: "folderUp"
                active: root.files ? !root.files.isFolderRoot : false
                onTapped: root.files.onFolderUpTap()
            }
            MyListKitBtn {
                objectName: "driveUpload"
                visible: root.files ? root.files.hasUpload : false
                active: root.files ? !root.files.uploading : false
                svgName: "upload"
                onTapped: root.files.tapUpload()
            }
            MyTextMarquee {
                width: Math.max(0, parent.parent ? parent.parent.width - x : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: root.files ? root.files.folderPath : ""
            }
        }
    }
    Component {
        id: leadingHook
        Item {
            property var row
            property int rowIndex
            MySvg {
                anchors.fill: parent
                visible: row && !row.isFile
                name: "folder"
                size: parent.width
            }
            MySvg {
                anchors.fill: parent
                visible: row && row.isFile && !row.hasSong
                name: "file"
                size: parent.width
            }
            MySvg {
                anchors.centerIn: parent
                visible: row && row.hasSong
                name: "music"
                size: parent.width * 0.7
            }
        }
    }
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
            }
            Row {
                // a folder with no count keeps its name centred in the row
                visible: row ? (row.countTag !== "" || (row.hasSong && row.subtitle !== "")) : false
                spacing: MyScale.u(12)
                width: parent.width - parent.leftPadding
                MyTag {
                    visible: row && row.countTag !== ""
                    leadSvg: "music"
                    text: row ? row.countTag : ""
                }
                MyTextCross {
                    width: parent.width - (x > 0 ? x : 0)
                    text: row && row.hasSong ? row.subtitle : ""
                    elide: Text.ElideRight
                }
            }
        }
    }
}
