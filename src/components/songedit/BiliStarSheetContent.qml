import QtQuick
import Quillon
import Wavenest.Shell

// "导入Bili收藏夹": the bound account's favourites folders; a tap opens the folder.
Item {
    id: root
    // a BiliStarSheet
    property QtObject sheet: null

    ListView {
        id: list
        objectName: "starFolderList"
        anchors.fill: parent
        clip: true
        model: root.sheet ? root.sheet.folders : []
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            width: list.width
            height: MyScale.u(150)
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.sheet.tapFolder(row.index)
            }
            MyTextCross {
                id: lead
                anchors { left: parent.left; leftMargin: MyScale.u(30); verticalCenter: parent.verticalCenter }
                width: MyScale.u(80)
                text: row.modelData.lead
            }
            Column {
                anchors { left: lead.right; right: tag.left; rightMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                spacing: MyScale.u(8)
                MyTextMain { width: parent.width; text: row.modelData.title; elide: Text.ElideRight }
                MyTextCross {
                    width: parent.width
                    visible: row.modelData.intro !== ""
                    text: row.modelData.intro
                    elide: Text.ElideRight
                }
            }
            PlaylistTag {
                id: tag
                anchors { right: parent.right; rightMargin: MyScale.u(30); verticalCenter: parent.verticalCenter }
                tag: PlaylistTags.buildSongNumTag(row.modelData.count)
            }
        }
        MyTextCross {
            anchors.centerIn: parent
            visible: list.count === 0
            text: root.sheet && root.sheet.loading ? "正在加载..." : "『空空如也』"
        }
    }
}
