import QtQuick
import Quillon
import Wavenest.Shell

// The pick-songs sheet over a DriveSongPicker: how many are picked (a tap lists them),
// " 全选 ", the drive search and the drive's folder list whose taps pick song
// files (its mark shows the picks).
Item {
    id: root
    property QtObject picker: null
    property bool isColumn: true

    Row {
        id: bar
        width: parent.width
        height: MyScale.u(100)
        leftPadding: MyScale.u(30)
        spacing: MyScale.u(30)
        Item {
            objectName: "pickerCount"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - parent.leftPadding - all.width - parent.spacing
            height: parent.height
            MyTextCross {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - arrow.width
                elide: Text.ElideRight
                text: root.picker ? "已选择 " + root.picker.pickedCount + " 首歌曲" : ""
            }
            MySvg {
                id: arrow
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                name: "pointRight"
                size: MyScale.u(50)
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.picker.showChosen()
            }
        }
        MyBtn {
            id: all
            objectName: "pickerSelectAll"
            anchors.verticalCenter: parent.verticalCenter
            text: " 全选 "
            tapAction: () => root.picker.selectAll()
        }
    }
    DriveSearchBar {
        id: searchBar
        anchors.top: bar.bottom
        width: parent.width
        files: root.picker ? root.picker.files : null
    }
    CloudFolderList {
        objectName: "pickerFiles"
        anchors.top: searchBar.bottom
        anchors.topMargin: MyScale.u(20)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        files: root.picker ? root.picker.files : null
    }
}
