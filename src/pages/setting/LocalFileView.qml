import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// "本地存储": the local disks in the folder browser. Back goes one folder up
// before it leaves the page; each folder comes back at the offset it was left at.
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument
    // pictures come through the provider the singleton installs on this engine
    readonly property QtObject images: WvnImages

    background: Rectangle { color: MyThemeStore.themeData.scaffoldBackgroundColor }

    WvnLocalFileView {
        id: files
        onScrollOffsetRequested: (offset) => {
            const f = list.body.view
            if (f)
                Qt.callLater(() => { f.contentY = Math.min(offset + f.originY - f.topMargin,
                                                           Math.max(f.originY, f.contentHeight - f.height)) })
        }
    }
    Connections {
        target: list.body.view
        ignoreUnknownSignals: true
        function onContentYChanged() {
            const f = list.body.view
            files.setScrollOffset(f.contentY - f.originY + f.topMargin)
        }
    }

    // "back" from the window or a key: one folder up until the root
    function goBack() {
        if (files.back() && router)
            router.back()
    }
    focus: true
    Keys.onBackPressed: goBack()
    Keys.onEscapePressed: goBack()

    Column {
        anchors.fill: parent
        Item {
            width: parent.width
            height: MyScale.u(130)
            MyBtn {
                id: backBtn
                anchors.left: parent.left
                anchors.leftMargin: MyScale.u(40)
                anchors.verticalCenter: parent.verticalCenter
                svgName: "previous"
                tapAction: () => page.goBack()
            }
            MyTextMain {
                anchors.left: backBtn.right
                anchors.leftMargin: MyScale.u(30)
                anchors.verticalCenter: parent.verticalCenter
                text: "本地存储"
            }
        }
        MyList {
            id: list
            objectName: "localFileList"
            width: parent.width
            height: parent.height - MyScale.u(130)
            store: files.list
            itemLeading: leadingHook
            itemInfo: infoHook
            controlContent: pathHook
        }
    }

    Component {
        id: pathHook
        Row {
            spacing: MyScale.u(10)
            MyListKitBtn {
                objectName: "folderUp"
                svgName: "up"
                active: !files.isFolderRoot
                onTapped: files.up()
            }
            MyTextMarquee {
                width: Math.max(0, parent.parent ? parent.parent.width - x : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: files.folderPath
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
                visible: row && row.hasSong && row.cover === ""
                name: "music"
                size: parent.width * 0.7
            }
            Image {
                // a song's cover, or a folder's first song's cover over the folder
                readonly property string url: row ? (row.isFile ? row.cover : row.folderCover) : ""
                visible: url !== "" && status === Image.Ready
                x: row && !row.isFile ? parent.width * 0.3 : 0
                y: row && !row.isFile ? parent.height * 0.3 : 0
                width: row && !row.isFile ? parent.width * 0.6 : parent.width
                height: width
                source: url
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: width
                sourceSize.height: height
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
                spacing: MyScale.u(12)
                width: parent.width - parent.leftPadding
                MyTag {
                    visible: row && row.countTag !== ""
                    leadSvg: "music"
                    text: row ? row.countTag : ""
                }
                MyTextCross {
                    width: parent.width - (x > 0 ? x : 0)
                    text: row ? row.subtitle : ""
                    elide: Text.ElideRight
                }
            }
        }
    }

    MyListPromptLayer {}
}
