import QtQuick
import Quillon

// The "搜索歌曲" sheet: the search bar and the history over the list of hits, or
// beside it in a wide view.
Item {
    id: root
    property QtObject sheet: null

    MyTextBox {
        id: box
        value: root.sheet ? root.sheet.text : ""
        onValueChanged: if (root.sheet) root.sheet.text = value
    }
    function run() {
        input.focus = false
        root.forceActiveFocus()
        root.sheet.search()
    }
    // a tap no control takes leaves the input
    MouseArea { anchors.fill: parent; onClicked: root.forceActiveFocus() }

    readonly property bool narrow: width < height
    Item {
        id: searchPane
        width: root.narrow ? root.width : root.width / 2
        height: root.narrow ? bar.height + hist.implicitHeight : root.height
        Row {
            id: bar
            width: parent.width
            height: input.implicitHeight
            MyInput {
                id: input
                objectName: "searchInput"
                width: parent.width - searchBtn.width - MyScale.u(30)
                labelText: "请输入搜索内容"
                textObj: box
                onSubmitted: root.run()
            }
            MyBtn {
                id: searchBtn
                objectName: "searchBtn"
                anchors.verticalCenter: parent.verticalCenter
                text: "搜索"
                tapAction: () => root.run()
            }
        }
        MySearchHistoryView {
            id: hist
            y: bar.height
            width: parent.width
            height: implicitHeight
            history: root.sheet ? root.sheet.history : null
            onPicked: (text) => { root.sheet.text = text; root.run() }
        }
    }
    PlaylistSongs {
        x: root.narrow ? 0 : root.width / 2
        y: root.narrow ? searchPane.height : 0
        width: root.narrow ? root.width : root.width / 2
        height: root.height - y
        songs: root.sheet ? root.sheet.results : null
    }
}
