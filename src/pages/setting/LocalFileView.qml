import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// "本地存储": the local disks in the folder browser. Back goes one folder up
// before it leaves the page; each folder comes back at the offset it was left at.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument
    // pictures come through the provider the singleton installs on this engine
    readonly property QtObject images: WvnImages

    title: "本地存储"

    // The header's back button goes through this: one folder up until the root.
    property QtObject navigator: null
    QtObject {
        id: backStep
        function back(result) { page.goBack() }
        // the header's now-playing circle opens as with any page
        function open(name, argument) { return page.navigator ? page.navigator.open(name, argument) : null }
    }
    Component.onCompleted: {
        navigator = router
        router = backStep
    }

    WvnLocalFileView {
        id: files
        onScrollOffsetRequested: (offset) => {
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
            files.setScrollOffset(f.contentY - f.originY + f.topMargin)
        }
    }

    // "back" from the window or a key: one folder up until the root
    function goBack() {
        if (files.back() && navigator)
            navigator.back()
    }
    focus: true
    Keys.onBackPressed: goBack()
    Keys.onEscapePressed: goBack()

    body: Component {
        MyList {
            id: list
            objectName: "localFileList"
            store: files.list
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
