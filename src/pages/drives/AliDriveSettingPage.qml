import QtQuick
import Quillon
import Wavenest.Shell

// "阿里云盘设置" ("/plugins/aliDrive/setting"): the account block and the drive
// buttons; one column in a portrait window, side by side in a wide one. What the
// buttons do is AliDriveSetting's.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    required property AliDriveSetting pageState

    title: "阿里云盘设置"

    component AccountBlock: MySettingTitleContentBlock {
        title: "阿里云盘账号"
        Column {
            width: parent.width
            spacing: MyScale.u(30)
            Item {
                width: parent.width
                height: MyScale.u(200)
                Row {
                    visible: page.pageState.hasAccount
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: MyScale.u(30)
                    MyImage {
                        width: MyScale.u(180)
                        height: MyScale.u(180)
                        circle: true
                        padding: 4
                        showDefStyle: true
                        icon: page.pageState.avatar
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: MyScale.u(16)
                        MyTextMain { text: page.pageState.name }
                        MyTextCross { text: page.pageState.memberText }
                    }
                }
                MyTextCross {
                    visible: !page.pageState.hasAccount
                    anchors.centerIn: parent
                    text: page.pageState.stateText
                }
            }
            MyFullBtn {
                objectName: "aliBind"
                visible: !page.pageState.bound
                width: parent.width
                text: "扫码绑定账号"
                isInContentBlock: true
                tapAction: () => page.pageState.showQrcode()
            }
            Row {
                id: bound
                visible: page.pageState.bound
                width: parent.width
                height: MyScale.u(200)
                spacing: MyScale.u(50)
                readonly property real half: (width - spacing) / 2
                Item {
                    width: bound.half
                    height: parent.height
                    MyBtn {
                        objectName: "aliUnbind"
                        anchors.centerIn: parent
                        width: parent.width
                        text: "解绑账号"
                        isInContentBlock: true
                        tapAction: () => page.pageState.unbind()
                    }
                }
                Item {
                    width: bound.half
                    height: parent.height
                    MyBtn {
                        objectName: "aliRebind"
                        anchors.centerIn: parent
                        width: parent.width
                        text: "重新绑定账号"
                        isInContentBlock: true
                        asyncTap: page.pageState.rebind
                    }
                }
            }
        }
    }
    component DriveButtons: Column {
        spacing: MyScale.u(20)
        Repeater {
            model: page.pageState.drives
            MyFullBtn {
                required property var modelData
                objectName: "aliDrive_" + modelData.driveId
                width: parent.width
                text: modelData.title
                tapAction: () => page.pageState.openDrive(modelData.driveId)
            }
        }
    }

    columnBuilder: Component {
        MyScrollView {
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            AccountBlock { width: page.width }
            DriveButtons { width: page.width }
        }
    }
    rowBuilder: Component {
        MyScrollView {
            id: left
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            AccountBlock { width: left.width }
        }
    }
    rowSecondaryBuilder: Component {
        MyScrollView {
            id: right
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            DriveButtons { width: right.width }
        }
    }
}
