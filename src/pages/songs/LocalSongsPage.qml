import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// "本地歌曲": the local songs in four tabs (songs, folders, artists, albums), the last
// tab opened again next time; the scan sheet is opened from the songs tab.
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument
    // for people to look at: generated songs, the tab to open, "scan" opens the sheet
    property int demoSongs: 0
    property int tab: 0
    property string sheet: ""

    background: Rectangle { color: MyThemeStore.themeData.scaffoldBackgroundColor }

    required property WvnLocalSongsPage pageState
    readonly property QtObject view: page.pageState.view
    readonly property var tabs: [0, 1, 2, 3]
    readonly property var tabNames: ["歌曲", "文件夹", "歌手", "专辑"]
    // the start-up benchmark counts a start on this page from the frame with its songs in
    readonly property bool contentShown: !!view && view.songCount > 0

    // the scan sheet of "/dev/songs/local/scan" goes with the page
    property bool sheetOpen: false
    Component.onCompleted: {
        page.pageState.init(demoSongs, tab)
        if (sheet === "scan")
            Qt.callLater(() => { page.openScanSheet(); page.sheetOpen = MySheets.sheets.length > 0 })
    }
    Component.onDestruction: {
        if (sheetOpen && MySheets.sheets.length > 0)
            MySheets.back()
        page.pageState.close()
    }

    function openScanSheet() {
        const s = page.pageState.newScanSheet()
        if (s)
            MySheets.bottomSheet("扫描歌曲", Qt.resolvedUrl("LocalScanSheetContent.qml"), { sheet: s, page: page.pageState })
    }
    Connections {
        target: page.view
        function onScanSheetRequested() { page.openScanSheet() }
    }
    // "搜索" of a category tab: a sheet with a list of its own over what the tab shows
    function openDirSearch(list) {
        const found = page.view ? page.view.newSearchList(list, page.pageState) : null
        if (found)
            MySheets.bottomSheetMax("搜索歌曲", Qt.resolvedUrl("SongDirSearchContent.qml"), { dirs: found, router: page.router })
    }
    Connections {
        target: page.view ? page.view.folders : null
        function onSearchRequested() { page.openDirSearch(page.view.folders) }
    }
    Connections {
        target: page.view ? page.view.artists : null
        function onSearchRequested() { page.openDirSearch(page.view.artists) }
    }
    Connections {
        target: page.view ? page.view.albums : null
        function onSearchRequested() { page.openDirSearch(page.view.albums) }
    }

    function goBack() {
        const list = page.view ? [null, page.view.folders, page.view.artists, page.view.albums][page.view.showType] : null
        if (list && !list.isFolderRoot) {
            list.onFolderUpTap()
            return
        }
        if (router)
            router.back()
    }
    focus: true
    Keys.onBackPressed: goBack()
    Keys.onEscapePressed: goBack()

    // what the last scan did, above the lists (not scrolled away with them) until the next scan
    Component {
        id: tipLineComponent
        Item {
            objectName: "scanTip"
            width: parent ? parent.width : 0
            height: page.pageState.tip === "" ? 0 : tipBlock.height
            clip: true
            Behavior on height { NumberAnimation { duration: MyLayout.animated(MyLayout.Low) ? 300 : 0 } }
            MySettingContentBlock {
                id: tipBlock
                width: parent.width
                margin: [30, 20, 30, 20]
                padding: [30, 20, 30, 20]
                MyTextCross {
                    objectName: "scanTipText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: page.pageState.tip
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 3
                }
            }
        }
    }

    Component {
        id: tabSelector
        MyAdaptSelectText {
            isLine: MyLayout.isColumn
            itemWidth: 300
            values: page.tabs
            selected: page.view ? page.view.showType : 0
            toName: v => page.tabNames[v]
            onTap: v => { if (page.view) page.view.clickTo(v) }
        }
    }

    Component {
        id: listArea
        Item {
            Loader {
                id: tipLine
                width: parent.width
                sourceComponent: tipLineComponent
            }
            LocalSongsList {
                objectName: "localSongsList"
                y: tipLine.height
                width: parent.width
                height: parent.height - y
                visible: page.view ? page.view.showType === 0 : true
                view: page.view
            }
            Repeater {
                model: 3
                Loader {
                    required property int index
                    y: tipLine.height
                    width: parent.width
                    height: parent.height - y
                    // the category's list and its folder stack live in C++; the view is made when shown
                    active: page.view !== null && page.view.showType === index + 1
                    visible: page.view ? page.view.showType === index + 1 : false
                    sourceComponent: SongDirList {
                        objectName: ["folderList", "artistList", "albumList"][index]
                        dirs: page.view ? [page.view.folders, page.view.artists, page.view.albums][index] : null
                        router: page.router
                    }
                }
            }
        }
    }

    Column {
        anchors.fill: parent
        Item {
            id: bar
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
                text: "本地歌曲"
            }
        }
        MyAdaptiveVHLayout {
            width: parent.width
            height: parent.height - bar.height
            bodyRatio: Math.min(0.5, MyScale.u(400) / Math.max(1, width))
            columnBody: Component {
                Column {
                    Loader {
                        id: selector
                        width: parent.width
                        sourceComponent: tabSelector
                    }
                    Loader {
                        width: parent.width
                        height: parent.height - selector.height
                        sourceComponent: listArea
                    }
                }
            }
            rowBody: Component {
                Loader {
                    x: MyScale.u(30)
                    width: parent.width - MyScale.u(30)
                    sourceComponent: tabSelector
                }
            }
            rowSBody: listArea
        }
    }

    MyListPromptLayer {}
}
