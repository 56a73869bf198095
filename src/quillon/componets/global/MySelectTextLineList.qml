import QtQuick
import Quillon

// A scrolling row of MySelectTextLine over `values`; `tap(value)` on a tap (also of
// the selected one).
Flickable {
    id: root
    property var values: []
    property var selected: null
    property var toName: v => String(v)
    signal tap(var value)

    implicitWidth: MyScale.u(900)
    implicitHeight: MyScale.u(100)
    contentWidth: row.width
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: true
    Row {
        id: row
        Repeater {
            model: root.values
            MySelectTextLine {
                required property var modelData
                text: root.toName(modelData)
                isSelect: root.selected === modelData
                onTapped: root.tap(modelData)
            }
        }
    }
}
