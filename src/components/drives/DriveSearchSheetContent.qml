import QtQuick
import Quillon
import Wavenest.Shell

// "搜索歌曲" over a cloud drive: the input and "搜索" (loading dots while a search
// runs) above the sheet's own folder list, or beside it in a wide view. An empty
// search shows the folder the sheet opened on.
Item {
    id: root
    property QtObject sheet: null // a DriveSearchSheet

    MyTextBox { id: box }
    function run() {
        input.focus = false
        root.forceActiveFocus()
        if (root.sheet)
            root.sheet.search(box.value)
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
            objectName: "driveSearchInput"
            width: parent.width - searchBtn.width - parent.spacing
            hintText: "请输入搜索内容"
            textObj: box
            onSubmitted: root.run()
        }
        Item {
            id: searchBtn
            anchors.verticalCenter: parent.verticalCenter
            width: btn.width
            height: btn.height
            MyBtn {
                id: btn
                objectName: "driveSearchBtn"
                opacity: root.sheet && root.sheet.searching ? 0 : 1
                text: "搜索"
                tapAction: () => root.run()
            }
            MyLoadingDots {
                anchors.centerIn: parent
                visible: root.sheet !== null && root.sheet.searching
                size: btn.height
            }
        }
    }
    CloudFolderList {
        objectName: "driveSearchFiles"
        x: root.narrow ? 0 : root.width / 2 + MyScale.u(30)
        y: root.narrow ? bar.height + MyScale.u(20) : 0
        width: root.narrow ? root.width : root.width / 2 - MyScale.u(30)
        height: root.height - y
        files: root.sheet ? root.sheet.files : null
    }
}
