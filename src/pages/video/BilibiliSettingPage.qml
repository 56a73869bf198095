import QtQuick
import Quillon
import Wavenest.Shell

// "Bili设置" ("/plugins/bilibiliSetting"): the video-site account block and two blocks
// of information; one column in a portrait window, the account on the left and the
// information on the right in a wide one. What the buttons do is BilibiliSetting's.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    required property BilibiliSetting pageState

    title: "Bili设置"

    component AccountBlock: MySettingTitleContentBlock {
        id: block
        title: "Bili账号"
        explain: page.pageState.explain
        Item {
            width: parent.width
            height: page.pageState.bound ? bound.height : bind.height
            MyFullBtn {
                id: bind
                objectName: "biliBind"
                visible: !page.pageState.bound
                width: parent.width
                text: "扫码绑定账号"
                isInContentBlock: true
                tapAction: () => page.pageState.showQrcode()
            }
            Row {
                id: bound
                objectName: "biliBoundRow"
                visible: page.pageState.bound
                width: parent.width
                height: MyScale.u(200)
                spacing: MyScale.u(50)
                readonly property real half: (width - spacing) / 2
                Item {
                    width: bound.half
                    height: parent.height
                    MyBtn {
                        objectName: "biliUnbind"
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
                        objectName: "biliRebind"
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
    component InfoBlocks: Column {
        MySettingTitleContentBlock {
            width: parent.width
            title: "Bili大会员"
            explain: "• 开启Bili大会员，畅享无损音质和4K超高画质。"
        }
        MySettingTitleContentBlock {
            width: parent.width
            title: "一键三连"
            explain: "• 前往B站支持UP主的创作，为您喜欢的作品三连吧！"
        }
    }

    columnBuilder: Component {
        MyScrollView {
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            AccountBlock { width: page.width }
            InfoBlocks { width: page.width }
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
            InfoBlocks { width: right.width }
        }
    }
}
