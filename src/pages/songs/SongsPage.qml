import QtQuick
import Quillon
import Wavenest.Shell

// "歌曲" ("/songs"): one playlist's songs with its cover and information above them
// (narrow window) or in a panel beside them (wide window; the panel folds to a button).
MyPageBase {
    id: page
    property string routeName
    property var routeArgument
    // for people to look at: a list of generated songs instead of the argument
    property int demoSongs: 0
    property bool demoNet: false
    // pictures come through the provider the singleton installs on this engine
    readonly property QtObject images: WvnImages

    title: "歌曲"

    required property WvnSongsPage pageState
    Component.onCompleted: {
        if (demoSongs > 0)
            page.pageState.showDemo(demoSongs, demoNet)
        else
            page.pageState.routeArgument = page.routeArgument
    }

    readonly property bool panelShown: WvnSongsPageState.showRowIcon
    // the smaller of half the view width and the view height
    readonly property real m: Math.min(page.width / 2, page.height)

    Component {
        id: cover
        // the side: the smaller of the space given, capped by maxSize, less 60 units
        Item {
            id: coverBox
            property real maxSize: -1
            property real boxWidth: 0
            property real boxHeight: 0
            readonly property real side: Math.max(0, Math.min(boxWidth, boxHeight, maxSize < 0 ? Infinity : maxSize) - MyScale.u(60))
            width: boxWidth
            height: side
            MyListIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: coverBox.side
                height: coverBox.side
                radius: Math.floor(coverBox.side / 7)
                source: page.pageState.icon
            }
        }
    }

    Component {
        id: info
        MySettingTitleContentBlock {
            title: page.pageState.name
            Column {
                width: parent ? parent.width : 0
                Item {
                    visible: !page.pageState.isLocal
                    width: parent.width
                    height: visible ? MyScale.u(60) : 0
                    MyTextCross {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "PID: " + page.pageState.pidText
                    }
                }
                Item {
                    width: parent.width
                    height: MyScale.u(80)
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        MyTag { visible: page.pageState.isLocal; text: "本地歌单" }
                        PlaylistTag { tag: page.pageState.isLocal ? ({}) : PlaylistTags.buildAccessTag(page.pageState.access) }
                        PlaylistTag { tag: PlaylistTags.buildSongNumTag(page.pageState.songNum) }
                        PlaylistTag { tag: page.pageState.isLocal ? ({}) : PlaylistTags.buildListenNumTag(page.pageState.listen) }
                    }
                }
                MyTextCross {
                    visible: page.pageState.depict !== ""
                    width: parent.width
                    rFontSize: 40
                    wrapMode: Text.Wrap
                    text: page.pageState.depict
                }
            }
        }
    }

    Component {
        id: emptyView
        Item {
            width: parent ? parent.width : 0
            height: MyScale.u(600)
            Column {
                anchors.centerIn: parent
                spacing: MyScale.u(100)
                MyTextCross {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "『空空如也』"
                }
                MyBtn {
                    objectName: "emptyAdd"
                    visible: page.pageState.canAdd
                    anchors.horizontalCenter: parent.horizontalCenter
                    svgName: "addtion"
                    text: "添加歌曲"
                    shadow: true
                    tapAction: () => page.pageState.tapEmptyAdd()
                }
            }
        }
    }

    Component {
        id: songListView
        PlaylistSongs {
            objectName: "songsPageList"
            songs: page.pageState.songs
            showCovers: WvnSongListViews.showCovers
            empty: emptyView
        }
    }

    Component {
        id: columnView
        Item {
            id: col
            readonly property real headerHeight: Math.min(height / 4, width / 2)
            Item {
                id: header
                x: MyScale.u(50)
                width: col.width - MyScale.u(100)
                height: col.headerHeight
                Loader {
                    id: headerCover
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: cover
                    onLoaded: {
                        item.boxWidth = Qt.binding(() => header.height + MyScale.u(60))
                        item.boxHeight = Qt.binding(() => header.height)
                    }
                }
                Loader {
                    x: headerCover.width + MyScale.u(30)
                    width: header.width - x
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: info
                }
            }
            Loader {
                y: header.height
                width: col.width
                height: col.height - header.height
                sourceComponent: songListView
            }
        }
    }

    Component {
        id: panelView
        Item {
            id: side
            MyBtn {
                objectName: "panelOn"
                visible: !page.panelShown
                anchors.horizontalCenter: parent.horizontalCenter
                y: MyScale.u(50)
                svgName: "pointRight"
                tapAction: () => WvnSongsPageState.toggleShowRowIcon()
            }
            Flickable {
                visible: page.panelShown
                anchors.fill: parent
                contentHeight: panelColumn.height
                clip: true
                Column {
                    id: panelColumn
                    x: MyScale.u(50)
                    width: side.width - MyScale.u(100)
                    Item { width: 1; height: MyScale.u(50) }
                    MyBtn {
                        objectName: "panelOff"
                        anchors.horizontalCenter: parent.horizontalCenter
                        svgName: "pointLeft"
                        tapAction: () => WvnSongsPageState.toggleShowRowIcon()
                    }
                    Item { width: 1; height: page.m / 1.5 * 0.05 }
                    Loader {
                        width: parent.width
                        sourceComponent: cover
                        onLoaded: {
                            item.maxSize = Qt.binding(() => page.m / 1.5)
                            item.boxWidth = Qt.binding(() => panelColumn.width)
                            item.boxHeight = Qt.binding(() => side.height)
                        }
                    }
                    Item { width: 1; height: MyScale.u(70) }
                    Loader {
                        width: parent.width
                        sourceComponent: info
                    }
                }
            }
        }
    }

    body: Component {
        MyAdaptiveVHLayout {
            id: vh
            objectName: "songsPages"
            bodyRatio: page.panelShown ? 0.5 : Math.min(0.5, MyScale.u(128 + 100) / Math.max(1, vh.width))
            Behavior on bodyRatio {
                enabled: page.panelShown && MyLayout.animated(MyLayout.Medium)
                NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
            }
            columnBody: columnView
            rowBody: panelView
            rowSBody: songListView
        }
    }
}
