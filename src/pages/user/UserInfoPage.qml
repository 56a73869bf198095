import QtQuick
import Quillon
import Wavenest.Shell

// "你好": the signed-in user's profile, account and actions. Pulling a list down
// reloads the record and the favourites. UserInfoPage (C++) reads the user store.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument

    required property UserInfoPageCtrl pageState

    title: "你好"

    columnBuilder: Component {
        RefreshList {
            ctrl: page.pageState
            content: Component {
                Column {
                    Loader { width: parent.width; sourceComponent: profileBlock }
                    Loader { width: parent.width; sourceComponent: accountBlock }
                }
            }
        }
    }
    rowBuilder: Component {
        RefreshList { ctrl: page.pageState; content: profileBlock }
    }
    rowSecondaryBuilder: Component {
        Flickable {
            contentHeight: right.height
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            Loader { id: right; width: parent.width; sourceComponent: accountBlock }
        }
    }

    // a list that reloads when pulled down past its head
    component RefreshList: Flickable {
        id: list
        property Component content: null
        property QtObject ctrl: null
        property string phase: ""
        contentHeight: body.height + head.height
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        onDragEnded: if (contentY < -MyScale.u(150) && phase !== "刷新中...") {
            phase = "刷新中..."
            list.ctrl.startRefresh()
        }
        Connections {
            target: list.ctrl
            function onRefreshed(ok) { list.phase = ok ? "刷新成功" : "刷新失败" }
        }
        MyTextCross {
            id: head
            width: list.width
            height: list.phase === "" ? 0 : MyScale.u(80)
            visible: list.phase !== ""
            text: list.phase
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        Loader {
            id: body
            y: head.height
            width: list.width
            sourceComponent: list.content
        }
    }

    Component {
        id: profileBlock
        MySettingContentBlock {
            Column {
                width: parent.width
                spacing: MyScale.u(30)
                Row {
                    spacing: MyScale.u(40)
                    MyImage {
                        objectName: "userInfoIcon"
                        width: MyScale.u(200)
                        height: MyScale.u(200)
                        circle: true
                        source: page.pageState.iconUrl
                        enablePicker: true
                        pickerTitle: "更换头像"
                        onImagePicked: locator => page.pageState.changeIcon(locator)
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: MyScale.u(20)
                        MyTextMain { text: page.pageState.name; maximumLineCount: 1 }
                        MyTextCross { visible: text !== ""; text: page.pageState.uidLine }
                    }
                }
                MyTag { visible: page.pageState.sexText !== ""; text: page.pageState.sexText }
                Item {
                    width: parent.width
                    height: level.height
                    MyTag { id: level; text: page.pageState.levelText }
                    MyTextCross {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.pageState.expText
                    }
                }
                Item {
                    width: parent.width
                    height: MyScale.u(40)
                    MyProgressBar {
                        width: parent.width
                        length: Math.min(1, page.pageState.expFraction)
                    }
                }
                MyTextCross {
                    visible: page.pageState.motto !== ""
                    width: parent.width
                    text: page.pageState.motto
                    horizontalAlignment: Text.AlignHCenter
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
    }

    Component {
        id: accountBlock
        Column {
            MySettingTitleContentBlock {
                width: parent.width
                title: "ACCOUNT"
                Column {
                    width: parent.width
                    spacing: MyScale.u(20)
                    Item {
                        width: parent.width
                        height: Math.max(emailText.height, bindBtn.visible ? bindBtn.height : 0)
                        MyTextCross {
                            id: emailText
                            objectName: "emailLine"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - (bindBtn.visible ? bindBtn.width : 0)
                            text: page.pageState.emailLine
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        MyBtn {
                            id: bindBtn
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: page.pageState.offersEmailBinding
                            svgName: "addEmail"
                            text: "绑定"
                            tapAction: page.pageState.busy ? null : () => page.pageState.open("/user/bindEmail")
                        }
                    }
                    MyTextCross { text: page.pageState.qqLine }
                }
            }
            MySettingContentBlock {
                width: parent.width
                Column {
                    width: parent.width
                    Repeater {
                        model: [
                            { icon: "user_l", title: "修改用户名", act: () => page.pageState.open("/user/reset/name") },
                            { icon: "key", title: "修改密码", act: () => page.pageState.open("/user/resetPasswd") },
                            { icon: "user_exit", title: "退出登录", act: () => page.pageState.signOut() }
                        ]
                        MySettingRow {
                            required property var modelData
                            width: parent.width
                            isInContent: true
                            // the rows leave the page: not while it signs out
                            row: ({ title: modelData.title, infoCross: "", leaderSvgName: modelData.icon, leaderSvgImg: "",
                                    trailing: MySettingTrailing.Arrow, trailingText: "", switchValue: false,
                                    isTrailingInTitle: false, isEnable: !page.pageState.busy })
                            onTapped: modelData.act()
                        }
                    }
                }
            }
        }
    }
}
