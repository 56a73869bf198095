import QtQuick
import Quillon

// The list framework's selection sheet (MyListPrompts): its explanation and entries,
// each with an icon or picture, a title, an explanation, number buttons and an arrow.
Flickable {
    id: root
    objectName: "listSheet"
    contentHeight: sheetColumn.implicitHeight + MyScale.u(50)
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: sheetColumn
        x: MyScale.u(50)
        width: root.width - 2 * MyScale.u(50)
        spacing: MyScale.u(20)
        MyTextCross {
            visible: text !== ""
            width: parent.width
            text: MyListPrompts.sheetDepict
            wrapMode: Text.Wrap
        }
        Repeater {
            model: MyListPrompts.sheetEntries
            Item {
                id: entry
                required property var modelData
                required property int index
                width: sheetColumn.width
                height: Math.max(MyScale.u(180), texts.implicitHeight + MyScale.u(40))
                opacity: modelData.enabled ? 1 : 0.4
                Rectangle {
                    anchors.fill: parent
                    radius: MyScale.r(30)
                    color: MyThemeStore.theme.contentDecoration.contentListColor
                }
                MyGestureDetector {
                    anchors.fill: parent
                    onTapped: MyListPrompts.chooseEntry(entry.index)
                }
                MyListKitBtn {
                    id: lead
                    x: MyScale.u(20)
                    anchors.verticalCenter: parent.verticalCenter
                    visible: entry.modelData.icon !== "" || entry.modelData.picture !== ""
                    width: visible ? implicitWidth : 0
                    svgName: entry.modelData.icon
                    svgImg: entry.modelData.picture
                    shadow: false
                    active: false
                    opacity: 1
                }
                Column {
                    id: texts
                    anchors.left: lead.right
                    anchors.leftMargin: MyScale.u(20)
                    anchors.right: positions.left
                    anchors.rightMargin: MyScale.u(20)
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: MyScale.u(10)
                    MyTextMain {
                        width: parent.width
                        text: entry.modelData.title
                        rFontSize: 50
                        elide: Text.ElideRight
                    }
                    MyTextCross {
                        visible: text !== ""
                        width: parent.width
                        text: entry.modelData.depict
                        wrapMode: Text.Wrap
                    }
                }
                Row {
                    id: positions
                    anchors.right: arrow.left
                    anchors.rightMargin: MyScale.u(20)
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: MyScale.u(20)
                    Repeater {
                        model: entry.modelData.positions
                        MyListKitBtn {
                            required property var modelData
                            text: String(modelData)
                            onTapped: MyListPrompts.choosePosition(entry.index, modelData)
                        }
                    }
                }
                MySvg {
                    id: arrow
                    anchors.right: parent.right
                    anchors.rightMargin: visible ? MyScale.u(30) : 0
                    anchors.verticalCenter: parent.verticalCenter
                    visible: entry.modelData.arrow
                    width: visible ? MyScale.u(60) : 0
                    name: "pointRight"
                    size: MyScale.u(60)
                    color: MyThemeStore.theme.iconColor
                }
            }
        }
    }
}
