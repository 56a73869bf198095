import QtQuick
import Quillon
import Wavenest.Shell

// The pick-songs sheet over a DriveSongPicker: how many are picked, " 全选 ", and the
// drive's folder list whose taps pick song files (its mark shows the picks).
Item {
    id: root
    property QtObject picker: null
    property bool isColumn: true

    Row {
        id: bar
        width: parent.width
        height: MyScale.u(100)
        spacing: MyScale.u(30)
        MyTextCross {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - all.width - parent.spacing
            elide: Text.ElideRight
            text: root.picker ? "已选择 " + root.picker.pickedCount + " 首歌曲" : ""
        }
        MyBtn {
            id: all
            objectName: "pickerSelectAll"
            anchors.verticalCenter: parent.verticalCenter
            text: " 全选 "
            tapAction: () => root.picker.selectAll()
        }
    }
    CloudFolderList {
        objectName: "pickerFiles"
        anchors.top: bar.bottom
        anchors.topMargin: MyScale.u(20)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        files: root.picker ? root.picker.files : null
    }
}
