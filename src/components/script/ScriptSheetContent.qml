import QtQuick
import Quillon
import Wavenest.Shell

// The sheet "自动任务": the add button, then one row per task ("若: " triggers,
// "则: " works) with its remove button; a row opens the edit page. Another person's
// list shows its tasks with the switch that lets them run.
Item {
    id: root
    property WvnScriptSheet sheet: null
    property bool isColumn: MyLayout.isColumn

    Column {
        id: head
        width: parent.width
        spacing: MyScale.u(20)
        Item {
            visible: root.sheet && !root.sheet.foreign
            width: parent.width
            height: visible ? MyScale.u(150) : 0
            MyBtn {
                objectName: "scriptAdd"
                anchors.centerIn: parent
                svgName: "addition"
                text: "添加自动任务"
                shadow: true
                tapAction: () => root.sheet.add()
            }
        }
        MySettingContentBlock {
            visible: root.sheet && root.sheet.foreign
            width: parent.width
            Row {
                width: parent.width
                spacing: MyScale.u(30)
                MyTextCross {
                    width: parent.width - allow.width - MyScale.u(30)
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.Wrap
                    text: "该歌单由其他用户创建，其中的自动任务默认不会执行。开启后从下一首歌起执行。"
                }
                MySwitchBool {
                    id: allow
                    objectName: "scriptAllow"
                    anchors.verticalCenter: parent.verticalCenter
                    value: root.sheet ? root.sheet.allowed : false
                    tapAction: () => root.sheet.setAllowed(!root.sheet.allowed)
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "scriptList"
        anchors.top: head.bottom
        anchors.topMargin: MyScale.u(20)
        width: parent.width
        height: parent.height - head.height - MyScale.u(20)
        clip: true
        model: root.sheet ? root.sheet.rows : []
        spacing: MyScale.u(20)
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            width: list.width
            height: texts.height + MyScale.u(40)
            Column {
                id: texts
                anchors.verticalCenter: parent.verticalCenter
                x: MyScale.u(30)
                width: row.width - x - remove.width - MyScale.u(60)
                MyTextMain {
                    width: parent.width
                    rFontSize: 45
                    text: "若: " + row.modelData.condition
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                MyTextMain {
                    width: parent.width
                    rFontSize: 45
                    text: "则: " + row.modelData.work
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            MouseArea {
                objectName: "scriptRow" + row.index
                anchors.fill: texts
                enabled: !root.sheet.foreign
                cursorShape: Qt.PointingHandCursor
                onClicked: root.sheet.edit(row.index)
            }
            MyBtn {
                id: remove
                objectName: "scriptRemove" + row.index
                visible: !root.sheet.foreign
                anchors.right: parent.right
                anchors.rightMargin: MyScale.u(30)
                anchors.verticalCenter: parent.verticalCenter
                svgName: "subtract"
                tapAction: () => root.sheet.remove(row.index)
            }
        }
    }
}
