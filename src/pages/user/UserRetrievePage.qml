import QtQuick
import Quillon
import Wavenest.Shell

// Password recovery: the account's address, the mailed code and a new password;
// the hint about forgotten accounts; the result.
Item {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument

    UserRetrieveCtrl { id: form }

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
                    selected: form.mode === 2 ? null : form.mode
                    toName: v => v === 1 ? "找回账号" : "找回密码"
                    onTap: v => form.mode = v
                }
                Loader {
                    width: parent.width
                    sourceComponent: form.mode === 0 ? passwdForm : form.mode === 1 ? accountHint : result
                }
                MyTextCross {
                    width: parent.width
                    height: MyScale.u(120)
                    text: "收不到验证码"
                    color: MyKit.accentChipColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: form.openCodeHelp() }
                }
            }
        }
    }

    Component {
        id: passwdForm
        Column {
            MySettingContentBlock {
                width: parent.width
                Column {
                    width: parent.width
                    MyInput {
                        width: parent.width
                        isInContent: true
                        labelText: "邮箱"
                        regex: form.texts.reEmail
                        errText: "邮箱格式不正确"
                        textObj: form.email
                        onSubmitted: form.submit()
                    }
                    EmailCodeRow {
                        width: parent.width
                        textObj: form.emailCode
                        countdown: form.code
                        regex: form.texts.reEmailCode
                        onRequest: form.requestCode()
                        onSubmitted: form.submit()
                    }
                    MyInputPasswd {
                        width: parent.width
                        isInContent: true
                        labelText: "新密码"
                        regex: form.texts.rePasswd
                        errText: form.texts.passwdRule
                        textObj: form.passwd
                        onSubmitted: form.submit()
                    }
                }
            }
            MyFullBtn {
                objectName: "submitBtn"
                width: parent.width
                text: " 确定 "
                asyncTap: form.submitTap
            }
        }
    }
    Component {
        id: accountHint
        MyTextMain {
            height: MyScale.u(300)
            text: "如果您记得用户名/UID/邮箱，都可以登录"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
        }
    }
    Component {
        id: result
        MyTextMain {
            objectName: "resultText"
            height: MyScale.u(300)
            text: form.resultText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
        }
    }
}
