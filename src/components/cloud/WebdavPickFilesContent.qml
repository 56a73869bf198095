import QtQuick
import Quillon
import Wavenest.Shell

// The files of one WebDAV connection to pick songs from: the search, the count with
// select all (several songs only), the folder list and "确定".
Item {
    id: root
    property QtObject picker: null
    readonly property QtObject images: WvnImages
    readonly property bool wide: !MyLayout.isColumn // the window's layout: a bottom sheet stacks its parts

    MyTextBox { id: searchBox }

    Component {
        id: lead
        Column {
            width: parent ? parent.width : 0
            spacing: MyScale.u(30)
            MyInput {
                objectName: "webdavPickSearch"
                width: parent.width
                textObj: searchBox
                hintText: "请输入搜索内容"
                onSubmitted: root.picker.search(searchBox.value)
                rightBtn: Component {
                    MyBtn {
                        text: "搜索"
                        tapAction: () => root.picker.search(searchBox.value)
                    }
                }
            }
            MySettingContentBlock {
                visible: root.picker && root.picker.multiple
                width: parent.width
                Item {
                    width: parent ? parent.width : 0
                    height: MyScale.u(128)
                    MyTextMain {
                        objectName: "webdavPickCount"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.picker ? root.picker.countText : ""
                    }
                    MyBtn {
                        objectName: "webdavPickAll"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        text: root.picker ? root.picker.allText : ""
                        selected: root.picker && root.picker.allChosen
                        tapAction: () => root.picker.toggleAll()
                    }
                }
            }
        }
    }
    Component {
        id: list
        MyList {
            objectName: "webdavPickList"
            store: root.picker ? root.picker.files : null
            itemLeading: leadingHook
            itemInfo: infoHook
            controlContent: pathHook
        }
    }
    Component {
        id: confirm
        MyFullBtn {
            objectName: "webdavPickConfirm"
            text: "确定"
            tapAction: () => root.picker.confirm()
        }
    }
    Component {
        id: pathHook
        Row {
            spacing: MyScale.u(10)
            MyListKitBtn {
                svgName: "folderUp"
                active: root.picker && !root.picker.isFolderRoot
                onTapped: root.picker.up()
            }
            MyTextMarquee {
                width: Math.max(0, parent.parent ? parent.parent.width - x : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: root.picker ? root.picker.folderPath : ""
            }
        }
    }
    Component {
        id: leadingHook
        Item {
            property var row
            property int rowIndex
            MySvg {
                anchors.centerIn: parent
                name: row && !row.isFile ? "folder" : (row && row.hasSong ? "music" : "file")
                size: parent.width * 0.7
            }
        }
    }
    Component {
        id: infoHook
        Column {
            property var row
            property int rowIndex
            leftPadding: MyScale.u(30)
            MyTextMain {
                width: parent.width - parent.leftPadding
                text: row ? row.name : ""
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    Column {
        visible: !root.wide
        anchors.fill: parent
        Loader { id: leadN; width: parent.width; sourceComponent: root.wide ? null : lead }
        Loader {
            width: parent.width
            height: parent.height - leadN.height - confirmN.height
            sourceComponent: root.wide ? null : list
        }
        Loader { id: confirmN; width: parent.width; sourceComponent: root.wide ? null : confirm }
    }
    Row {
        visible: root.wide
        anchors.fill: parent
        Loader {
            width: parent.width / 2
            height: parent.height
            sourceComponent: root.wide ? list : null
        }
        Column {
            width: parent.width / 2
            Loader { width: parent.width; sourceComponent: root.wide ? lead : null }
            Loader { width: parent.width; sourceComponent: root.wide ? confirm : null }
        }
    }
    MyListPromptLayer {}
}
