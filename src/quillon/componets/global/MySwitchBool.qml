import QtQuick
import Quillon

// The on/off switch, 190 by 100 units: a track in the switch record's colour and a
// knob that rolls to the value (accent with a dot when on; the off colour with a
// dashed ring when off). `changed(v)` reports the new value; with `tapAction` a tap
// calls it with the current value instead. `loading` spins on the knob.
Item {
    id: root
    property bool value: false
    property bool loading: false
    property var tapAction: null
    signal changed(bool v)

    implicitWidth: MyScale.u(190)
    implicitHeight: MyScale.u(100)

    readonly property real pad: MyScale.u(MyThemeStore.theme.switchDecoration.defBorderWidth)

    Rectangle {
        anchors.fill: parent
        radius: MyScale.r(40)
        color: MyThemeStore.theme.switchDecoration.switchBgColor
    }
    Rectangle {
        id: knob
        width: root.height - 2 * root.pad
        height: width
        radius: width / 2
        y: root.pad
        x: root.value ? root.width - width - root.pad : root.pad
        rotation: root.value ? 360 : 0
        color: root.value ? MyKit.accentChipColor : MyThemeStore.theme.switchDecoration.switchOffDotColor
        Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on rotation { NumberAnimation { duration: 200 } }
        MySvg {
            visible: !root.loading
            anchors.centerIn: parent
            name: root.value ? "circle_dot" : "circleDashed"
            size: MyScale.u(50)
            color: root.value ? MyKit.onAccentColor : MyKit.defaultIconColor
        }
        MyLoadingDots {
            visible: root.loading
            anchors.centerIn: parent
        }
    }
    MyGestureDetector {
        anchors.fill: parent
        onTapped: root.tapAction !== null ? root.tapAction(root.value) : root.changed(!root.value)
    }
}
