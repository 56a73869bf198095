import QtQuick
import Quillon
import Wavenest.Shell

// "导入B站UP的视频": the mode ("Ta的投稿" or "Ta的合集/列表"), the uploader's id with
// its button, and in the folders mode the uploader's collections and series.
Item {
    id: root
    // a BiliUpSheet
    property QtObject sheet: null
    readonly property bool wide: !MyLayout.isColumn // the window's layout: a bottom sheet stacks its parts

    MouseArea {
        anchors.fill: parent
        z: -1
        onClicked: root.forceActiveFocus()
    }

    Column {
        id: block
        width: root.wide ? root.width / 2 : root.width
        Row {
            x: MyScale.u(20)
            height: MyScale.u(100)
            MySelectTextLine {
                objectName: "upModeCreated"
                text: "Ta的投稿"
                isSelect: root.sheet !== null && root.sheet.mode === 0
                onTapped: root.sheet.setMode(0)
            }
            MySelectTextLine {
                objectName: "upModeFolders"
                text: "Ta的合集/列表"
                isSelect: root.sheet !== null && root.sheet.mode === 1
                onTapped: root.sheet.setMode(1)
            }
        }
        MyInput {
            objectName: "upInput"
            width: parent.width
            textObj: root.sheet ? root.sheet.input : null
            labelText: "请输入b站UP的UID"
            onSubmitted: { root.forceActiveFocus(); root.sheet.leadTap() }
            rightBtn: Component {
                MyBtn {
                    objectName: "upLead"
                    svgName: "download"
                    tapAction: () => { root.forceActiveFocus(); root.sheet.leadTap() }
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "upFolderList"
        x: root.wide ? root.width / 2 : 0
        y: root.wide ? 0 : block.height
        width: root.wide ? root.width / 2 : root.width
        height: root.wide ? root.height : root.height - block.height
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
                width: MyScale.u(100)
                text: row.modelData.lead
            }
            Column {
                anchors { left: lead.right; right: tag.left; rightMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                spacing: MyScale.u(8)
                MyTextMain { width: parent.width; text: row.modelData.name; elide: Text.ElideRight }
                MyTextCross { width: parent.width; text: row.modelData.id; elide: Text.ElideRight }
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
