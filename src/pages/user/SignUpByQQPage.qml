import QtQuick
import Quillon
import Wavenest.Shell

// A QQ identity without an account: a new account for it, or an existing one tied to it.
Item {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument

    required property SignUpByQQPageCtrl pageState
    // the route's argument (the token) goes to the state once, as the page is made
    Component.onCompleted: page.pageState.routeArgument = page.routeArgument

    MyWindowBase {
        anchors.fill: parent
        Flickable {
            anchors.fill: parent
            contentHeight: column.height
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            Column {
                id: column
                width: parent.width
                Item {
                    width: parent.width
                    height: MyScale.u(160)
                    MyBtn {
                        anchors.verticalCenter: parent.verticalCenter
                        x: MyScale.u(30)
                        svgName: "pointLeft_large"
                        tapAction: () => page.pageState.back()
                    }
                }
                MyAdaptSelectText {
                    width: parent.width
                    isLine: true
                    values: [0, 1]
                    selected: page.pageState.mode
                    toName: v => v === 1 ? "绑定账号" : "注册新用户"
                    onTap: v => page.pageState.mode = v
                }
                MySettingContentBlock {
                    width: parent.width
                    Column {
                        width: parent.width
                        MyInput {
                            width: parent.width
                            isInContent: true
                            labelText: page.pageState.mode === 1 ? "用户名/UID/邮箱" : "用户名"
                            regex: page.pageState.mode === 1 ? page.pageState.texts.reLoginName : page.pageState.texts.reName
                            errText: page.pageState.mode === 1 ? page.pageState.texts.loginNameRule : page.pageState.texts.nameRule
                            textObj: page.pageState.nameText
                            onSubmitted: page.pageState.submit()
                        }
                        MyInputPasswd {
                            visible: page.pageState.mode === 1
                            width: parent.width
                            isInContent: true
                            labelText: page.pageState.texts.passwd
                            regex: page.pageState.texts.rePasswd
                            errText: page.pageState.texts.passwdRule
                            textObj: page.pageState.bindPasswd
                            onSubmitted: page.pageState.submit()
                        }
                        MyInputPasswd {
                            visible: page.pageState.mode === 0
                            width: parent.width
                            isInContent: true
                            labelText: page.pageState.texts.passwd
                            regex: page.pageState.texts.rePasswd
                            errText: page.pageState.texts.passwdRule
                            textObj: page.pageState.signUpPasswd
                            onSubmitted: page.pageState.submit()
                        }
                        MyInputPasswd {
                            visible: page.pageState.mode === 0
                            width: parent.width
                            isInContent: true
                            labelText: page.pageState.texts.passwd
                            regex: page.pageState.texts.rePasswd
                            errText: page.pageState.texts.passwdRule
                            textObj: page.pageState.confirmPasswd
                            onSubmitted: page.pageState.submit()
                        }
                    }
                }
                MyFullBtn {
                    objectName: "submitBtn"
                    width: parent.width
                    text: page.pageState.mode === 1 ? "  绑定  " : "  注册  "
                    asyncTap: page.pageState.submitTap
                }
            }
        }
    }
}
