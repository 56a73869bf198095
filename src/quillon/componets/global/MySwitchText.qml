import QtQuick
import Quillon

// One of a few values, each a text in its slot, 160 units high across the width; the
// accent indicator slides to the current value (a value not among them: no slot).
// `changed(v)` reports the value tapped.
Item {
    id: root
    property var values: []
    property var texts: []
    property var value: null
    signal changed(var v)

    readonly property int current: MySettingRules.indexOf(values, value)
    readonly property real border: MyScale.u(25)
    readonly property real slot: values.length > 0 ? (width - 2 * border) / values.length : 0

    implicitWidth: MyScale.u(750)
    implicitHeight: MyScale.u(160)

    Rectangle {
        anchors.fill: parent
        radius: MyScale.r(40)
        color: MyThemeStore.theme.switchDecoration.textSwitchBgColor
    }
    Rectangle {
        visible: root.current >= 0
        x: root.border + Math.max(0, root.current) * root.slot
        y: root.border
        width: root.slot
        height: root.height - 2 * root.border
        radius: MyScale.r(30)
        color: MyKit.accentChipColor
        Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    }
    Row {
        x: root.border
        y: root.border
        Repeater {
            model: root.values.length
            Item {
                required property int index
                width: root.slot
                height: root.height - 2 * root.border
                MyTextCross {
                    anchors.centerIn: parent
                    width: parent.width - MyScale.u(20)
                    horizontalAlignment: Text.AlignHCenter
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    rFontSize: 45
                    text: MySettingRules.switchTextOf(root.values, root.texts, root.values[parent.index])
                    color: parent.index === root.current ? MyKit.onAccentColor : MyThemeStore.theme.textCrossColor
                }
                MyGestureDetector { anchors.fill: parent; onTapped: root.changed(root.values[parent.index]) }
            }
        }
    }
}
