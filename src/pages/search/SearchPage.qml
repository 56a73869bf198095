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

    SearchPageCtrl { id: search; routeArgument: page.routeArgument }
    Component.onCompleted: if (page.demoText !== "") { search.visitKind(page.demoKind); search.demoText = page.demoText }
    Connections {
        target: search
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
                    target: search
                    function onTextReplaced() { bar.active = false; bar.active = true }
                }
            }
            Row {
                x: MyScale.u(30)
                height: MyScale.u(120)
                spacing: MyScale.u(20)
                Repeater {
                    model: search.kinds
                    MySelectTextItem {
                        required property var modelData
                        objectName: "kind" + modelData.kind
                        itemWidth: MyScale.u(280)
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.title
                        isSelect: search.kind === modelData.kind
                        onTapped: search.chooseKind(modelData.kind)
                    }
                }
            }
            MySearchHistoryView {
                width: parent.width
                height: implicitHeight
                history: search.history
                onPicked: text => search.searchFor(text)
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
                textObj: search.text
                onSubmitted: search.search()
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
                tapAction: () => search.search()
            }
        }
    }

    Component {
        id: resultPane
        Item {
            // the local songs: every one until a search narrows them
            PlaylistSongs {
                anchors.fill: parent
                visible: search.kind === 1
                songs: search.kind === 1 ? search.localSongs : null
            }
            MyTextCross {
                objectName: "searchHint"
                anchors.centerIn: parent
                visible: search.kind !== 1 && !search.hasResult && !search.searching
                text: search.hint
            }
            MyShimmerSimpleList {
                width: parent.width
                visible: search.kind !== 1 && search.searching
            }
            MyTextCross {
                anchors.centerIn: parent
                visible: search.kind !== 1 && search.hasResult && !search.searching && search.rows.length === 0
                text: "『空空如也』"
            }
            // the video site's answer: its video list (a tap plays, then offers the parts)
            BiliVideoList {
                objectName: "searchVideos"
                anchors.fill: parent
                visible: search.kind === 3 && search.hasResult && !search.searching && search.rows.length > 0
                widget: search.kind === 3 ? search.videoList : null
            }
            ListView {
                objectName: "searchResults"
                anchors.fill: parent
                visible: search.kind !== 1 && search.kind !== 3 && !search.searching
                clip: true
                model: search.kind !== 1 && search.kind !== 3 ? search.rows : []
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
                              : WvnImages.assetUrl(search.kind === 0 ? "images/music_icon.png" : "images/gravatar.png")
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
                    MyGestureDetector { anchors.fill: parent; onTapped: search.openRow(row.index) }
                }
            }
        }
    }
}
