import QtQuick
import Quillon
import Wavenest.Shell

// The more-actions sub-page: its entries come with their own pages.
Item {
    Column {
        anchors.centerIn: parent
        spacing: MyScale.u(30)
        MySvg { anchors.horizontalCenter: parent.horizontalCenter; name: "menu"; size: MyScale.u(96) }
        MyTextCross { anchors.horizontalCenter: parent.horizontalCenter; text: "更多"; rFontSize: 46 }
    }
}
