import QtQuick
import Quillon

// The end of a setting row: the on/off switch, the current value or the right arrow,
// after the help button when the row has a help text.
Item {
    id: root
    property var row: ({ trailing: MySettingTrailing.None, trailingText: "", switchValue: false })
    signal switched()

    readonly property bool hasHelp: row.helpTitle !== undefined && row.helpTitle !== ""
    readonly property real helpWidth: hasHelp ? help.width + MyScale.u(20) : 0

    implicitWidth: helpWidth + (row.trailing === MySettingTrailing.Switch ? sw.width
        : row.trailing === MySettingTrailing.Text ? Math.min(value.implicitWidth, MyScale.u(400))
        : row.trailing === MySettingTrailing.Arrow ? arrow.implicitWidth : 0)
    implicitHeight: Math.max(hasHelp ? help.height : 0,
        row.trailing === MySettingTrailing.Switch ? sw.height : MyScale.u(72))
    width: implicitWidth
    height: implicitHeight

    MySimpleBtnHelp {
        id: help
        objectName: "settingHelp"
        visible: root.hasHelp
        anchors.verticalCenter: parent.verticalCenter
        title: root.hasHelp ? root.row.helpTitle : ""
        helpText: root.hasHelp ? root.row.helpText : ""
    }
    MySwitchBool {
        id: sw
        objectName: "settingSwitch"
        x: root.helpWidth
        anchors.verticalCenter: parent.verticalCenter
        visible: root.row.trailing === MySettingTrailing.Switch
        value: root.row.switchValue
        loading: root.row.switchLoading === true
        onChanged: v => root.switched()
    }
    MyTextCross {
        id: value
        visible: root.row.trailing === MySettingTrailing.Text
        x: root.helpWidth
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - root.helpWidth
        text: root.row.trailingText
        maximumLineCount: 1
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }
    MySimpleBtnPointRight {
        id: arrow
        x: root.helpWidth
        visible: root.row.trailing === MySettingTrailing.Arrow
        anchors.verticalCenter: parent.verticalCenter
    }
}
