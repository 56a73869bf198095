import QtQuick
import Quillon
import Wavenest.Shell

// "搜索歌曲" over a category tab: the input above the entries found, or beside them
// in a wide view. A second search narrows the first; an empty one shows all again.
Item {
    id: root
    property QtObject dirs: null // the sheet's own MySongDirList
    property QtObject router: null

    MyTextBox { id: box }
    function run() {
        input.focus = false
        root.forceActiveFocus()
        if (root.dirs)
            root.dirs.search(box.value)
    }
    // a tap no control takes leaves the input
    MouseArea { anchors.fill: parent; onClicked: root.forceActiveFocus() }

    readonly property bool narrow: width < height
    Row {
        id: bar
        width: root.narrow ? root.width : root.width / 2
        height: input.implicitHeight
        spacing: MyScale.u(30)
        MyInput {
            id: input
            objectName: "dirSearchInput"
            width: parent.width - searchBtn.width - parent.spacing
            labelText: "请输入搜索内容"
            textObj: box
            onSubmitted: root.run()
        }
        MyBtn {
            id: searchBtn
            objectName: "dirSearchBtn"
            anchors.verticalCenter: parent.verticalCenter
            text: "搜索"
            tapAction: () => root.run()
        }
    }
    SongDirList {
        x: root.narrow ? 0 : root.width / 2
        y: root.narrow ? bar.height : 0
        width: root.narrow ? root.width : root.width / 2
        height: root.height - y
        dirs: root.dirs
        router: root.router
    }
}
