import QtQuick
import Quillon
import Wavenest.Shell

// The sheet "搜索歌词": the input above (narrow) or beside (wide) the result list.
Item {
    id: root
    property WvnLyricSearchSheet search: null

    MouseArea {
        // a tap outside a control takes the focus from the input
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }
    Component {
        id: inputView
        MyInput {
            objectName: "lyricSearchInput"
            textObj: root.search ? root.search.input : null
            hintText: "请输入搜索内容"
            onSubmitted: { root.forceActiveFocus(); root.search.search() }
            rightBtn: Component {
                MyBtn {
                    objectName: "lyricSearchBtn"
                    text: "搜索"
                    tapAction: () => { root.forceActiveFocus(); root.search.search() }
                }
            }
        }
    }
    Component {
        id: resultView
        LyricCtrlListView {
            objectName: "lyricSearchResults"
            lyrics: root.search ? root.search.results : null
        }
    }
    MyAdaptiveVHLayout {
        anchors.fill: parent
        columnBody: Component {
            Column {
                Loader { id: inputLoader; width: parent.width; sourceComponent: inputView }
                Loader { width: parent.width; height: parent.height - inputLoader.height; sourceComponent: resultView }
            }
        }
        rowBody: Component {
            Item {
                Loader { width: parent.width; anchors.verticalCenter: parent.verticalCenter; sourceComponent: inputView }
            }
        }
        rowSBody: resultView
    }
}
