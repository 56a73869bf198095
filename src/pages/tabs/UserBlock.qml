import QtQuick
import Quillon
import Wavenest.Shell

// The user block of the home page and the drawer: the avatar, the name and id (or
// the guest's texts) and an arrow; a tap opens the user page.
MySettingContentBlock {
    id: root

    property real blockHeight: MyScale.u(250)

    padding: [50, 0, 50, 0]
    Item {
        width: parent.width
        height: root.blockHeight
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: WvnUserView.openInfo()
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: MyScale.u(50)
            UserIcon {
                id: icon
                width: MyScale.u(170)
                height: MyScale.u(170)
                userStore: WvnUserView
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - icon.width - arrow.width - 2 * parent.spacing
                spacing: MyScale.u(10)
                MyTextMain {
                    width: parent.width
                    text: WvnUserView.title
                    rFontSize: 60
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                MyTextCross {
                    width: parent.width
                    text: WvnUserView.subtitle
                    rFontSize: 35
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
            MySimpleBtnPointRight {
                id: arrow
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
