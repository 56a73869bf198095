import QtQuick
import Quillon

// A row of select lines (`isLine`) or a column of select items `itemWidth` units wide.
Item {
    id: root
    property bool isLine: true
    property real itemWidth: 600
    property var values: []
    property var selected: null
    property var toName: v => String(v)
    signal tap(var value)

    implicitWidth: isLine ? MyScale.u(900) : MyScale.u(itemWidth)
    implicitHeight: isLine ? MyScale.u(100) : items.height

    MySelectTextLineList {
        visible: root.isLine
        width: parent.width
        values: root.values
        selected: root.selected
        toName: root.toName
        onTap: v => root.tap(v)
    }
    Column {
        id: items
        visible: !root.isLine
        Repeater {
            model: root.isLine ? [] : root.values
            MySelectTextItem {
                required property var modelData
                itemWidth: MyScale.u(root.itemWidth)
                text: root.toName(modelData)
                isSelect: root.selected === modelData
                onTapped: root.tap(modelData)
            }
        }
    }
}
