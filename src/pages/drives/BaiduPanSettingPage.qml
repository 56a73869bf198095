import QtQuick
import Quillon
import Wavenest.Shell

// "百度云盘设置" ("/plugins/baidupan/setting"): the account block and the file-list
// button; one column in a portrait window, side by side in a wide one. What the
// buttons do is BaiduPanSetting's.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    required property BaiduPanSetting pageState

    title: "百度云盘设置"

    component AccountBlock: MySettingTitleContentBlock {
        title: "百度云盘账号"
        Column {
            width: parent.width
            spacing: MyScale.u(30)
            Row {
                visible: page.pageState.hasAccount
                spacing: MyScale.u(30)
                MyImage {
                    width: MyScale.u(200)
                    height: MyScale.u(200)
                    circle: true
                    showDefStyle: true
                    icon: page.pageState.avatar
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: MyScale.u(16)
                    MyTextMain { text: page.pageState.name }
                    MyTextCross { text: page.pageState.vipText }
                }
            }
            MyTextCross {
                visible: page.pageState.slowWarning
                width: parent.width
                wrapMode: Text.Wrap
                color: MyThemeStore.theme.errorColor
                text: "注意：您绑定的百度云盘账号非会员身份，播放时加载速度很可能比较缓慢！"
            }
            MyTextCross {
                visible: !page.pageState.hasAccount
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.pageState.stateText
            }
            MyFullBtn {
                objectName: "baiduBind"
                visible: !page.pageState.bound
                width: parent.width
                text: "扫码绑定账号"
                isInContentBlock: true
                tapAction: () => page.pageState.showBind()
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
                        objectName: "baiduUnbind"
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
                        objectName: "baiduRebind"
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
    component ListButton: MyFullBtn {
        objectName: "baiduFileList"
        text: "文件列表"
        asyncTap: page.pageState.fileList
    }

    columnBuilder: Component {
        MyScrollView {
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            AccountBlock { width: page.width }
            ListButton { width: page.width }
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
            ListButton { width: right.width }
        }
    }
}
