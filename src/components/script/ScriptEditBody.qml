import QtQuick
import Quillon
import Wavenest.Shell

// The two blocks of the add and edit pages: "如果" (triggers) and "就执行" (works),
// each with its rows and its add button, then the wide button. Narrow: one column;
// wide: the triggers left, the works and the button right.
Item {
    id: root
    property WvnScriptEditPage editor: null
    readonly property bool wide: width > height

    component Block: MySettingContentBlock {
        id: block
        property string title
        property string explain
        property var rows: []
        property string addText
        property string addName
        signal add()
        signal removeRow(int row)
        Column {
            width: parent.width
            spacing: MyScale.u(20)
            MyTextMain { text: block.title; rFontSize: 60 }
            MyTextCross { text: block.explain }
            Repeater {
                model: block.rows
                delegate: Item {
                    id: r
                    required property var modelData
                    required property int index
                    width: parent.width
                    height: rowTexts.height + MyScale.u(20)
                    Column {
                        id: rowTexts
                        width: parent.width - rm.width - MyScale.u(20)
                        anchors.verticalCenter: parent.verticalCenter
                        MyTextMain { width: parent.width; text: r.modelData.title; elide: Text.ElideRight; maximumLineCount: 1 }
                        MyTextCross { width: parent.width; visible: text !== ""; text: r.modelData.depict; wrapMode: Text.Wrap }
                    }
                    MyBtn {
                        id: rm
                        objectName: block.addName + "Remove" + r.index
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        svgName: "subtract"
                        tapAction: () => block.removeRow(r.index)
                    }
                }
            }
            MyBtn {
                objectName: block.addName
                svgName: "addition"
                text: block.addText
                shadow: true
                tapAction: () => block.add()
            }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: layout.height
        clip: true
        Grid {
            id: layout
            width: parent.width
            columns: root.wide ? 2 : 1
            Block {
                width: root.wide ? layout.width / 2 : layout.width
                title: "如果"
                explain: "当以下条件都成立时触发"
                rows: root.editor ? root.editor.conditionRows : []
                addText: "添加条件"
                addName: "scriptAddCondition"
                onAdd: root.editor.addCondition()
                onRemoveRow: i => root.editor.removeCondition(i)
            }
            Column {
                width: root.wide ? layout.width / 2 : layout.width
                Block {
                    width: parent.width
                    title: "就执行"
                    explain: "执行以下所有操作"
                    rows: root.editor ? root.editor.workRows : []
                    addText: " 添加结果 "
                    addName: "scriptAddWork"
                    onAdd: root.editor.addWork()
                    onRemoveRow: i => root.editor.removeWork(i)
                }
                MyFullBtn {
                    objectName: "scriptSubmit"
                    // in line with the blocks' sides
                    x: MyScale.u(50)
                    width: parent.width - MyScale.u(100)
                    text: root.editor ? root.editor.buttonText : ""
                    tapAction: () => root.editor.submit()
                }
            }
        }
    }
}
