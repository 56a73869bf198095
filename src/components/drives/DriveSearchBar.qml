import QtQuick
import Quillon

// The drive search over a folder list: the input and "搜索"; an empty search shows
// the open folder again.
Row {
    id: root
    property QtObject files: null // PagedFolderList

    height: input.implicitHeight
    spacing: MyScale.u(30)
    MyTextBox { id: box }
    function run() {
        input.focus = false
        if (root.files)
            root.files.searchDrive(box.value)
    }
    MyInput {
        id: input
        objectName: "driveSearchInput"
        width: parent.width - searchBtn.width - parent.spacing
        hintText: "请输入搜索内容"
        textObj: box
        onSubmitted: root.run()
    }
    MyBtn {
        id: searchBtn
        objectName: "driveSearchBtn"
        anchors.verticalCenter: parent.verticalCenter
        text: "搜索"
        tapAction: () => root.run()
    }
}
