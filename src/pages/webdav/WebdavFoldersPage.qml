import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// "webdav文件列表": the folders of one WebDAV connection (the argument is its id).
// Back goes one folder up before it leaves the page; the upload button shows once
// the local-song picker is there.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument
    required property WvnWebdavFolders pageState
    // pictures come through the provider the singleton installs on this engine
    readonly property QtObject images: WvnImages

    title: "webdav文件列表"

    // The header's back button goes through this: one folder up until the root.
    property QtObject navigator: null
    QtObject {
        id: backStep
        function back(result) { page.goBack() }
        // the header's tap on the playing song still opens the now-playing page
        function open(name, argument) { if (page.navigator) page.navigator.open(name, argument) }
    }
    Component.onCompleted: {
        pageState.routeArgument = routeArgument
        navigator = router
        router = backStep
    }

    Connections {
        target: page.pageState
        function onScrollOffsetRequested(offset) {
            const f = page.flick
            if (f)
                Qt.callLater(() => { f.contentY = Math.min(offset + f.originY - f.topMargin,
                                                           Math.max(f.originY, f.contentHeight - f.height)) })
        }
    }
    // the list's flickable, once the body is built
    property Flickable flick: null
    Connections {
        target: page.flick
        ignoreUnknownSignals: true
        function onContentYChanged() {
            const f = page.flick
            page.pageState.setScrollOffset(f.contentY - f.originY + f.topMargin)
        }
    }

    // "back" from the window or a key: one folder up until the root
    function goBack() {
        if (page.pageState.back() && navigator)
            navigator.back()
    }
    focus: true
    Keys.onBackPressed: goBack()
    Keys.onEscapePressed: goBack()

    body: Component {
        MyList {
            id: list
            objectName: "webdavFileList"
            store: page.pageState.list
            itemLeading: leadingHook
            itemInfo: infoHook
            controlContent: pathHook
            Component.onCompleted: page.flick = Qt.binding(() => list.body ? list.body.view : null)
        }
    }

    Component {
        id: pathHook
        Row {
            spacing: MyScale.u(10)
            MyListKitBtn {
                objectName: "folderUp"
                svgName: "folderUp"
                active: !page.pageState.isFolderRoot
                onTapped: page.pageState.up()
            }
            MyListKitBtn {
                objectName: "webdavUpload"
                visible: page.pageState.canUpload
                svgName: "upload"
                onTapped: page.pageState.upload()
            }
            MyTextMarquee {
                width: Math.max(0, parent.parent ? parent.parent.width - x : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: page.pageState.folderPath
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
            MyImage {
                // a song's cover, or a folder's first song's cover over the folder
                readonly property string url: row ? (row.isFile ? row.cover : row.folderCover) : ""
                visible: url !== ""
                x: row && !row.isFile ? parent.width * 0.3 : 0
                y: row && !row.isFile ? parent.height * 0.3 : 0
                width: row && !row.isFile ? parent.width * 0.6 : parent.width
                height: width
                source: url
                borderRadius: Math.floor(width / MyScale.u(1) / 10)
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
