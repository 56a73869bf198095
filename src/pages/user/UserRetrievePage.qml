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

    required property UserRetrieveCtrl pageState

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
                    selected: page.pageState.mode === 2 ? null : page.pageState.mode
                    toName: v => v === 1 ? "找回账号" : "找回密码"
                    onTap: v => page.pageState.mode = v
                }
                Loader {
                    width: parent.width
                    sourceComponent: page.pageState.mode === 0 ? passwdForm : page.pageState.mode === 1 ? accountHint : result
                }
                MyTextCross {
                    width: parent.width
                    height: MyScale.u(120)
                    text: "收不到验证码"
                    color: MyKit.accentChipColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: page.pageState.openCodeHelp() }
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
                        regex: page.pageState.texts.reEmail
                        errText: "邮箱格式不正确"
                        textObj: page.pageState.email
                        onSubmitted: page.pageState.submit()
                    }
                    EmailCodeRow {
                        width: parent.width
                        textObj: page.pageState.emailCode
                        countdown: page.pageState.code
                        regex: page.pageState.texts.reEmailCode
                        onRequest: page.pageState.requestCode()
                        onSubmitted: page.pageState.submit()
                    }
                    MyInputPasswd {
                        width: parent.width
                        isInContent: true
                        labelText: "新密码"
                        regex: page.pageState.texts.rePasswd
                        errText: page.pageState.texts.passwdRule
                        textObj: page.pageState.passwd
                        onSubmitted: page.pageState.submit()
                    }
                }
            }
            MyFullBtn {
                objectName: "submitBtn"
                width: parent.width
                text: " 确定 "
                asyncTap: page.pageState.submitTap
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
            text: page.pageState.resultText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
        }
    }
}
