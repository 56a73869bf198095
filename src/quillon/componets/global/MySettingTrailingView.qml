import QtQuick
import Quillon

// The end of a setting row: the on/off switch, the current value or the right arrow.
Item {
    id: root
    property var row: ({ trailing: MySettingTrailing.None, trailingText: "", switchValue: false })
    signal switched()

    implicitWidth: row.trailing === MySettingTrailing.Switch ? sw.width
        : row.trailing === MySettingTrailing.Text ? Math.min(value.implicitWidth, MyScale.u(400))
        : row.trailing === MySettingTrailing.Arrow ? arrow.implicitWidth : 0
    implicitHeight: row.trailing === MySettingTrailing.Switch ? sw.height : MyScale.u(72)
    width: implicitWidth
    height: implicitHeight

    MySwitchBool {
        id: sw
        visible: root.row.trailing === MySettingTrailing.Switch
        value: root.row.switchValue
        loading: root.row.switchLoading === true
        onChanged: v => root.switched()
    }
    MyTextCross {
        id: value
        visible: root.row.trailing === MySettingTrailing.Text
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        text: root.row.trailingText
        maximumLineCount: 1
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }
    MySimpleBtnPointRight {
        id: arrow
        visible: root.row.trailing === MySettingTrailing.Arrow
        anchors.verticalCenter: parent.verticalCenter
    }
}
