import QtQuick
import Quillon
import Wavenest.Shell

// "音源管理": the song's sources in the order they are tried, the current one marked;
// a tap makes a source current, the boxes tick sources to remove, the arrows reorder.
Item {
    id: root
    // a SongSrcSheet
    property QtObject sheet: null

    ListView {
        id: list
        objectName: "srcList"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bar.top; bottomMargin: MyScale.u(20) }
        clip: true
        model: root.sheet ? root.sheet.rows : []
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            width: list.width
            height: MyScale.u(150)
            objectName: "srcRow_" + index

            MyDecoration {
                anchors.fill: parent
                visible: row.modelData.current
                decoration: { MyScale.factor; return MyThemeStore.theme.listItemDecoration(true) }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.sheet.tap(row.index)
            }
            MySwitchBool {
                id: tick
                objectName: "srcTick_" + row.index
                anchors { left: parent.left; leftMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                width: MyScale.u(140)
                height: MyScale.u(75)
                value: row.modelData.checked
                tapAction: () => root.sheet.toggleCheck(row.index)
            }
            MyTextMain {
                anchors { left: tick.right; leftMargin: MyScale.u(20); right: tags.left; rightMargin: MyScale.u(20)
                          verticalCenter: parent.verticalCenter }
                text: row.modelData.title
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                id: tags
                anchors { right: parent.right; rightMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                spacing: MyScale.u(16)
                MyTag {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text !== ""
                    text: row.modelData.kind + (row.modelData.hasHash ? " #" : "")
                }
                MyBtn {
                    objectName: "srcUp_" + row.index
                    svgName: "up"
                    tapAction: row.index > 0 ? () => root.sheet.move(row.index, row.index - 1) : null
                }
                MyBtn {
                    objectName: "srcDown_" + row.index
                    svgName: "pointDown"
                    tapAction: row.index < list.count - 1 ? () => root.sheet.move(row.index, row.index + 1) : null
                }
            }
        }
    }

    Row {
        id: bar
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: MyScale.u(20) }
        spacing: MyScale.u(40)
        MyBtn {
            objectName: "srcAdd"
            svgName: "add_circle"
            text: "添加音源"
            tapAction: () => root.sheet.add()
        }
        MyBtn {
            objectName: "srcRemove"
            svgName: "subtract"
            text: "删除选中"
            tapAction: root.sheet && root.sheet.checkedCount > 0 ? () => root.sheet.removeChecked() : null
        }
    }
}
