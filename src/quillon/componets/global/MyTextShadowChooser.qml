import QtQuick
import Quillon

// The three text-shadow styles as raised buttons in a content block; the current
// one selected.
MyScrollView {
    id: root

    property int current: 0

    signal chosen(int style)

    axis: Qt.Horizontal
    centered: true
    spacing: MyScale.u(30)
    padding: [30, 30, 0, 0]
    implicitHeight: MyScale.u(MyBtnRules.defSize + 40)

    Repeater {
        model: MyText.shadowStyles()
        MyBtn {
            required property var modelData
            text: MyText.shadowStyleName(modelData)
            shadow: true
            isInContentBlock: true
            selected: modelData === root.current
            tapAction: () => root.chosen(modelData)
        }
    }
}
