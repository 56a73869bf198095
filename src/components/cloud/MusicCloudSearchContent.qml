import QtQuick
import Quillon
import Wavenest.Shell

// "搜索歌曲" over a cloud list: the input above the rows found, or beside them in a
// wide view. An empty search shows every row the sheet opened with.
Item {
    id: root
    property QtObject cloud: null // the sheet's own WvnMusicCloudList

    MyTextBox { id: box }
    function run() {
        input.focus = false
        root.forceActiveFocus()
        if (root.cloud)
            root.cloud.search(box.value)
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
            objectName: "cloudSearchInput"
            width: parent.width - searchBtn.width - parent.spacing
            hintText: "请输入搜索内容"
            textObj: box
            onSubmitted: root.run()
        }
        MyBtn {
            id: searchBtn
            objectName: "cloudSearchBtn"
            anchors.verticalCenter: parent.verticalCenter
            text: "搜索"
            tapAction: () => root.run()
        }
    }
    MusicCloudListView {
        x: root.narrow ? 0 : root.width / 2
        y: root.narrow ? bar.height + MyScale.u(20) : 0
        width: root.narrow ? root.width : root.width / 2
        height: root.height - y
        cloud: root.cloud
    }
}
