import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// "搜索": one text over playlists, the local songs, users and videos. The search bar,
// the kind bar and the history beside (wide) or above (narrow) the results.
// SearchPage (C++) runs the searches and keeps only the latest answer.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    property int demoKind: -1
    property string demoText: ""
    property bool focusGiven: false
    // a page on its way out no longer gives its input the keys
    WvnPageStack.onDeactivating: page.focusGiven = true

    title: "搜索"

    required property SearchPageCtrl pageState
    Component.onCompleted: {
        page.pageState.routeArgument = page.routeArgument
        if (page.demoText !== "") { page.pageState.visitKind(page.demoKind); page.pageState.demoText = page.demoText }
    }
    Connections {
        target: page.pageState
        function onFocusOut() { page.forceActiveFocus() }
    }

    columnBuilder: Component {
        Item {
            MouseArea { anchors.fill: parent; onClicked: page.forceActiveFocus() }
            Loader { id: head; width: parent.width; sourceComponent: searchPane }
            Loader { y: head.height; width: parent.width; height: parent.height - y; sourceComponent: resultPane }
        }
    }
    rowBuilder: Component {
        Item {
            MouseArea { anchors.fill: parent; onClicked: page.forceActiveFocus() }
            Loader { width: parent.width; sourceComponent: searchPane }
        }
    }
    rowSecondaryBuilder: Component {
        Loader { sourceComponent: resultPane }
    }

    Component {
        id: searchPane
        Column {
            // made again when a past text is put in, so the input shows it
            Loader {
                id: bar
                width: parent.width
                sourceComponent: searchBar
                Connections {
                    target: page.pageState
                    function onTextReplaced() { bar.active = false; bar.active = true }
                }
            }
            Row {
                x: MyScale.u(30)
                height: MyScale.u(120)
                spacing: MyScale.u(20)
                Repeater {
                    model: page.pageState.kinds
                    MySelectTextItem {
                        required property var modelData
                        objectName: "kind" + modelData.kind
                        itemWidth: MyScale.u(280)
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.title
                        isSelect: page.pageState.kind === modelData.kind
                        onTapped: page.pageState.chooseKind(modelData.kind)
                    }
                }
            }
            MySearchHistoryView {
                width: parent.width
                height: implicitHeight
                history: page.pageState.history
                onPicked: text => page.pageState.searchFor(text)
            }
        }
    }

    Component {
        id: searchBar
        Row {
            MyInput {
                id: input
                objectName: "searchInput"
                width: parent.width - searchBtn.width - MyScale.u(30)
                hintText: "请输入搜索内容"
                textObj: page.pageState.text
                onSubmitted: page.pageState.search()
                // the input takes the keys 500 ms after the page opens, once, unless the
                // page has been left by then
                Timer {
                    interval: 500
                    running: !page.focusGiven
                    onTriggered: { page.focusGiven = true; input.forceActiveFocus() }
                }
            }
            MyBtn {
                id: searchBtn
                objectName: "searchBtn"
                anchors.verticalCenter: parent.verticalCenter
                text: "搜索"
                tapAction: () => page.pageState.search()
            }
        }
    }

    Component {
        id: resultPane
        Item {
            // the local songs: every one until a search narrows them
            PlaylistSongs {
                anchors.fill: parent
                visible: page.pageState.kind === 1
                songs: page.pageState.kind === 1 ? page.pageState.localSongs : null
            }
            MyTextCross {
                objectName: "searchHint"
                anchors.centerIn: parent
                visible: page.pageState.kind !== 1 && !page.pageState.hasResult && !page.pageState.searching
                text: page.pageState.hint
            }
            MyShimmerSimpleList {
                width: parent.width
                visible: page.pageState.kind !== 1 && page.pageState.searching
            }
            MyTextCross {
                anchors.centerIn: parent
                visible: page.pageState.kind !== 1 && page.pageState.hasResult && !page.pageState.searching && page.pageState.rows.length === 0
                text: "『空空如也』"
            }
            // the video site's answer: its video list (a tap plays, then offers the parts)
            BiliVideoList {
                objectName: "searchVideos"
                anchors.fill: parent
                visible: page.pageState.kind === 3 && page.pageState.hasResult && !page.pageState.searching && page.pageState.rows.length > 0
                widget: page.pageState.kind === 3 ? page.pageState.videoList : null
            }
            ListView {
                objectName: "searchResults"
                anchors.fill: parent
                visible: page.pageState.kind !== 1 && page.pageState.kind !== 3 && !page.pageState.searching
                clip: true
                model: page.pageState.kind !== 1 && page.pageState.kind !== 3 ? page.pageState.rows : []
                delegate: Item {
                    id: row
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    height: MyScale.u(200)
                    MyImage {
                        id: cover
                        x: MyScale.u(40)
                        anchors.verticalCenter: parent.verticalCenter
                        width: MyScale.u(140)
                        height: MyScale.u(140)
                        borderRadius: 20
                        source: row.modelData.picture !== "" ? WvnImages.url(row.modelData.picture)
                              : WvnImages.assetUrl(page.pageState.kind === 0 ? "images/music_icon.png" : "images/gravatar.png")
                    }
                    Column {
                        anchors.left: cover.right
                        anchors.leftMargin: MyScale.u(30)
                        anchors.right: parent.right
                        anchors.rightMargin: MyScale.u(40)
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: MyScale.u(10)
                        MyTextMain {
                            width: parent.width
                            text: row.modelData.title
                            rFontSize: 42
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                        MyTextCross {
                            width: parent.width
                            text: row.modelData.subtitle
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }
                    MyGestureDetector { anchors.fill: parent; onTapped: page.pageState.openRow(row.index) }
                }
            }
        }
    }
}
