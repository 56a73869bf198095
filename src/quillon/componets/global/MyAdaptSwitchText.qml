import QtQuick
import Quillon

// A text switch when it has three choices' width (itemWidth each, in units), else a dropdown.
Item {
    id: root
    property var values: []
    property var toName: v => String(v)
    property var value: null
    property real itemWidth: 250
    signal changed(var v)

    readonly property bool asDropdown: MySettingRules.useDropdown(width, MyScale.u(itemWidth))
    implicitWidth: MyScale.u(3 * itemWidth)
    implicitHeight: asDropdown ? dropdown.implicitHeight : MyScale.u(160)

    MyDropdownButton {
        id: dropdown
        visible: root.asDropdown
        width: parent.width
        values: root.values
        value: root.value
        toName: root.toName
        onChanged: v => root.changed(v)
    }
    MySwitchText {
        visible: !root.asDropdown
        width: parent.width
        values: root.values
        texts: root.values.map(v => root.toName(v))
        value: root.value
        onChanged: v => root.changed(v)
    }
}
