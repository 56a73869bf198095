import QtQuick
import Quillon
import Wavenest.Shell

// "下载管理": the download queue. A bar with the queue's controls while it has
// items, then one row per queued song: its cover, name, the kind tag with the
// current item's progress or the artist, and the item's state picture.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument
    // songs of a demonstration queue of its own (the dev route); 0: the source store's queue
    property int demoSongs: 0

    title: "下载管理"

    required property WvnDownloadSrcPage pageState
    Component.onCompleted: page.pageState.init(demoSongs)

    body: Component {
        Column {
            Flickable {
                id: bar
                objectName: "downloadBar"
                width: parent.width
                // room on every side for the buttons' shadows, which the clip would cut
                readonly property real shadowRoom: MyScale.u(50)
                height: page.pageState.hasItems ? MyScale.u(MyBtnRules.defSize) + 2 * shadowRoom : 0
                visible: page.pageState.hasItems
                contentWidth: buttons.width + 2 * shadowRoom
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: buttons
                    x: bar.shadowRoom
                    height: parent.height
                    spacing: MyScale.u(50)
                    MyBtn {
                        objectName: "downloadClear"
                        visible: page.pageState.state === 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: "取消并清空"
                        shadow: true
                        tapAction: () => page.pageState.clear()
                    }
                    MyBtn {
                        objectName: "downloadStart"
                        visible: page.pageState.state === 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: " 开始 "
                        shadow: true
                        tapAction: () => page.pageState.start()
                    }
                    MyBtn {
                        objectName: "downloadPause"
                        visible: page.pageState.state === 1
                        anchors.verticalCenter: parent.verticalCenter
                        text: " 暂停 "
                        shadow: true
                        tapAction: () => page.pageState.pause()
                    }
                }
            }
            MyList {
                objectName: "downloadList"
                width: parent.width
                height: parent.height - bar.height
                store: page.pageState.list
                itemLeading: coverHook
                itemInfo: infoHook
                itemActions: stateHook
            }
        }
    }

    Component {
        id: coverHook
        SongCover {
            manyRows: page.pageState.list.count > 30
        }
    }
    Component {
        id: infoHook
        Column {
            id: info
            property var row
            property int rowIndex
            readonly property bool current: rowIndex === page.pageState.currentIndex
            leftPadding: MyScale.u(30)
            spacing: MyScale.u(10)
            MyTextMain {
                width: info.width - info.leftPadding
                text: info.row ? info.row.name : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.weight: Font.Normal
            }
            Row {
                width: info.width - info.leftPadding
                height: Math.max(tag.height, artist.height)
                MyTag {
                    id: tag
                    visible: info.row ? (info.row.linked || info.row.tag !== "") : false
                    anchors.verticalCenter: parent.verticalCenter
                    text: info.row ? info.row.tag : ""
                    leadSvg: info.row && info.row.linked ? "pin_l" : ""
                }
                Item {
                    objectName: "downloadProgress"
                    visible: info.current
                    width: parent.width - (tag.visible ? tag.width : 0)
                    height: parent.height
                    // the kit's themed track holding the fill
                    MyProgressBase {
                        x: MyScale.u(50)
                        width: parent.width - 2 * MyScale.u(50)
                        height: Math.min(implicitHeight, parent.height)
                        anchors.verticalCenter: parent.verticalCenter
                        MyProgressBar {
                            length: page.pageState.progress
                        }
                    }
                }
                MyTextCross {
                    id: artist
                    visible: !info.current && text !== ""
                    leftPadding: tag.visible ? MyScale.u(6) : 0
                    width: parent.width - (tag.visible ? tag.width : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    text: info.row ? info.row.artist : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
    Component {
        id: stateHook
        Item {
            property var row
            property int rowIndex
            width: MyScale.u(84)
            height: MyScale.u(84)
            MySvg {
                objectName: "downloadState"
                anchors.centerIn: parent
                name: parent.row ? parent.row.stateSvg : ""
                size: MyScale.u(54)
                color: parent.row ? parent.row.stateColor : null
            }
        }
    }

    MyListPromptLayer {}
}
