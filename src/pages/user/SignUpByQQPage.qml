import QtQuick
import Quillon
import Wavenest.Shell

// A QQ identity without an account: a new account for it, or an existing one tied to it.
Item {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument

    SignUpByQQPageCtrl { id: form; routeArgument: page.routeArgument }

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
                        tapAction: () => form.back()
                    }
                }
                MyAdaptSelectText {
                    width: parent.width
                    isLine: true
                    values: [0, 1]
                    selected: form.mode
                    toName: v => v === 1 ? "绑定账号" : "注册新用户"
                    onTap: v => form.mode = v
                }
                MySettingContentBlock {
                    width: parent.width
                    Column {
                        width: parent.width
                        MyInput {
                            width: parent.width
                            isInContent: true
                            labelText: form.mode === 1 ? "用户名/UID/邮箱" : "用户名"
                            regex: form.mode === 1 ? form.texts.reLoginName : form.texts.reName
                            errText: form.mode === 1 ? form.texts.loginNameRule : form.texts.nameRule
                            textObj: form.nameText
                            onSubmitted: form.submit()
                        }
                        MyInputPasswd {
                            visible: form.mode === 1
                            width: parent.width
                            isInContent: true
                            labelText: form.texts.passwd
                            regex: form.texts.rePasswd
                            errText: form.texts.passwdRule
                            textObj: form.bindPasswd
                            onSubmitted: form.submit()
                        }
                        MyInputPasswd {
                            visible: form.mode === 0
                            width: parent.width
                            isInContent: true
                            labelText: form.texts.passwd
                            regex: form.texts.rePasswd
                            errText: form.texts.passwdRule
                            textObj: form.signUpPasswd
                            onSubmitted: form.submit()
                        }
                        MyInputPasswd {
                            visible: form.mode === 0
                            width: parent.width
                            isInContent: true
                            labelText: form.texts.passwd
                            regex: form.texts.rePasswd
                            errText: form.texts.passwdRule
                            textObj: form.confirmPasswd
                            onSubmitted: form.submit()
                        }
                    }
                }
                MyFullBtn {
                    objectName: "submitBtn"
                    width: parent.width
                    text: form.mode === 1 ? "  绑定  " : "  注册  "
                    asyncTap: form.submitTap
                }
            }
        }
    }
}
