import QtQuick
import Quillon

// A category tab of the local songs: folders, artists or albums, each opening to its
// songs; the path line names the category opened, "up" goes back to the list of them.
MyList {
    id: root

    property QtObject dirs: null // MySongDirList
    property QtObject router: null

    store: dirs ? dirs.list : MyListDefaults.none
    header: dirs && dirs.showType === 1 && dirs.isFolderRoot ? storageHeader : null
    itemLeading: leadingHook
    itemInfo: infoHook
    controlContent: pathHook

    Connections {
        target: root.dirs
        function onScrollOffsetRequested(offset) {
            const f = root.body.view
            if (f)
                Qt.callLater(() => { f.contentY = Math.min(offset + f.originY - f.topMargin,
                                                           Math.max(f.originY, f.contentHeight - f.height)) })
        }
    }
    Connections {
        target: root.body.view
        ignoreUnknownSignals: true
        function onContentYChanged() {
            const f = root.body.view
            if (root.dirs)
                root.dirs.setScrollOffset(f.contentY - f.originY + f.topMargin)
        }
    }

    Component {
        id: storageHeader
        MySettingContentBlock {
            width: root.width
            margin: [20, 10, 20, 20]
            padding: [30, 30, 30, 30]
            Item {
                width: parent.width
                height: MyScale.u(100)
                MySvg {
                    id: cube
                    anchors.verticalCenter: parent.verticalCenter
                    name: "folder"
                    size: MyScale.u(100)
                }
                MyTextMain {
                    anchors.left: cube.right
                    anchors.leftMargin: MyScale.u(30)
                    anchors.right: arrow.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "本地存储"
                    elide: Text.ElideRight
                }
                MySimpleBtnPointRight {
                    id: arrow
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                }
                TapHandler {
                    onTapped: if (root.router) root.router.open("/setting/localFileView")
                }
            }
        }
    }
    Component {
        id: pathHook
        Row {
            spacing: MyScale.u(10)
            MyListKitBtn {
                objectName: "folderUp"
                svgName: "up"
                active: root.dirs ? !root.dirs.isFolderRoot : false
                onTapped: root.dirs.onFolderUpTap()
            }
            MyTextMarquee {
                width: Math.max(0, parent.parent ? parent.parent.width - x : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: root.dirs ? root.dirs.folderPath : ""
            }
        }
    }
    Component {
        id: leadingHook
        Item {
            property var row
            property int rowIndex
            readonly property bool isCategory: row ? !row.isFile && root.dirs && root.dirs.showType !== 1 : false
            MySvg {
                anchors.fill: parent
                visible: row ? !row.isFile && !parent.isCategory : false
                name: "folder"
                size: parent.width
            }
            // an artist or an album: its first song's cover (the default picture without one)
            Loader {
                anchors.fill: parent
                active: parent.isCategory
                sourceComponent: MySongIcon {
                    radius: MyScale.r(25)
                    clearMemoryCacheWhenDispose: root.dirs ? root.dirs.list.count < 30 : false
                    source: row ? row.firstCover : ""
                }
            }
            MySvg {
                anchors.centerIn: parent
                visible: row ? row.isFile : false
                name: "music"
                size: parent.width * 0.6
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
                maximumLineCount: 1
            }
            Row {
                spacing: MyScale.u(12)
                width: parent.width - parent.leftPadding
                MyTag {
                    visible: row ? row.countTag !== "" : false
                    leadSvg: "music"
                    text: row ? row.countTag : ""
                }
                MyTextCross {
                    width: parent.width - (x > 0 ? x : 0)
                    // artists and albums are named by their key already; folders show their path
                    text: !row ? "" : (root.dirs && root.dirs.showType !== 1 && !row.isFile ? "" : row.subtitle)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
