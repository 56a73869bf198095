import QtQuick
import Quillon

// A row's "more" arrow in the plain-button colour; the row takes the taps.
Item {
    implicitWidth: MyScale.u(MyBtnRules.defSize)
    implicitHeight: MyScale.u(MyBtnRules.defSize)
    MySvg {
        anchors.centerIn: parent
        name: "pointRight"
        size: MyScale.u(MyBtnRules.defSize / 2)
        color: MyThemeStore.theme.iconColor
    }
}
