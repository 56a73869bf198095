import QtQuick
import Quillon
import Wavenest.Shell

// "/user/login": sign in with a user id, name or e-mail and a password, or sign up
// with a name, a password, an e-mail and its mailed code. LoginPage (C++) checks the
// texts in order, asks for the agreement and makes the calls.
Item {
    id: page

    property QtObject router
    property string routeName
    property var routeArgument

    required property LoginPageCtrl pageState
    readonly property var t: page.pageState.texts
    readonly property bool signUp: page.pageState.mode === 1

    MyWindowBase {
        anchors.fill: parent

        MyAdaptiveVHLayout {
            anchors.fill: parent
            columnBody: Component {
                Flickable {
                    contentHeight: narrow.implicitHeight
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    clip: true
                    Column {
                        id: narrow
                        width: parent.width
                        Loader { sourceComponent: backBar; width: parent.width }
                        Loader { sourceComponent: userIcon; anchors.horizontalCenter: parent.horizontalCenter }
                        Loader { sourceComponent: modeTabs; width: parent.width }
                        Loader { sourceComponent: page.signUp ? signUpForm : signInForm; width: parent.width }
                        Loader { sourceComponent: appendInfo; width: parent.width }
                    }
                }
            }
            rowBody: Component {
                Row {
                    Column {
                        width: MyScale.u(400)
                        height: parent.height
                        Loader { sourceComponent: backBar; width: parent.width }
                        Loader { sourceComponent: userIcon; anchors.horizontalCenter: parent.horizontalCenter }
                        Item { width: 1; height: MyScale.u(50) }
                        Loader { sourceComponent: modeList; anchors.horizontalCenter: parent.horizontalCenter }
                    }
                    Flickable {
                        width: parent.width - MyScale.u(400)
                        height: parent.height
                        contentHeight: wide.implicitHeight
                        boundsBehavior: Flickable.DragAndOvershootBounds
                        clip: true
                        Column {
                            id: wide
                            width: parent.width
                            Item { width: 1; height: MyScale.u(50) }
                            Loader { sourceComponent: page.signUp ? signUpForm : signInForm; width: parent.width }
                            Loader { sourceComponent: appendInfo; width: parent.width }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: backBar
        Item {
            height: MyScale.u(160)
            MyBtn {
                anchors.verticalCenter: parent.verticalCenter
                x: MyScale.u(30)
                svgName: "pointLeft_large"
                tapAction: () => page.pageState.back()
            }
        }
    }
    Component {
        id: userIcon
        UserIcon {
            width: MyScale.u(250)
            height: MyScale.u(250)
            userStore: WvnUserView
        }
    }
    Component {
        id: modeTabs
        MyAdaptSelectText {
            isLine: true
            values: [0, 1]
            selected: page.pageState.mode
            toName: v => v === 1 ? page.t.signUp : page.t.signIn
            onTap: v => page.pageState.mode = v
        }
    }
    Component {
        id: modeList
        MyAdaptSelectText {
            isLine: false
            itemWidth: 300
            values: [0, 1]
            selected: page.pageState.mode
            toName: v => v === 1 ? page.t.signUp : page.t.signIn
            onTap: v => page.pageState.mode = v
        }
    }

    Component {
        id: signInForm
        Column {
            MySettingContentBlock {
                width: parent.width
                Column {
                    width: parent.width
                    MyInput {
                        width: parent.width
                        isInContent: true
                        labelText: "用户名/UID/邮箱"
                        regex: page.t.reLoginName
                        errText: page.t.loginNameRule
                        textObj: page.pageState.nameText
                        onSubmitted: page.pageState.submit()
                    }
                    MyInputPasswd {
                        width: parent.width
                        isInContent: true
                        labelText: page.t.passwd
                        regex: page.t.rePasswd
                        errText: page.t.passwdRule
                        textObj: page.pageState.signInPasswd
                        onSubmitted: page.pageState.submit()
                    }
                }
            }
            Loader { sourceComponent: agreementRow; width: parent.width }
            MyFullBtn {
                objectName: "signInBtn"
                width: parent.width
                text: "  " + page.t.signIn + "  "
                asyncTap: page.pageState.submitTap
            }
        }
    }

    Component {
        id: signUpForm
        Column {
            MySettingContentBlock {
                width: parent.width
                Column {
                    width: parent.width
                    MyInput {
                        width: parent.width
                        isInContent: true
                        labelText: page.t.userName
                        regex: page.t.reName
                        errText: page.t.nameRule
                        textObj: page.pageState.nameText
                        onSubmitted: page.pageState.submit()
                    }
                    MyInputPasswd {
                        width: parent.width
                        isInContent: true
                        labelText: page.t.passwd
                        regex: page.t.rePasswd
                        errText: page.t.passwdRule
                        textObj: page.pageState.signUpPasswd
                        onSubmitted: page.pageState.submit()
                    }
                    MyInputPasswd {
                        width: parent.width
                        isInContent: true
                        labelText: page.t.confirmPasswd
                        regex: page.t.rePasswd
                        errText: page.t.passwdRule
                        textObj: page.pageState.confirmPasswd
                        onSubmitted: page.pageState.submit()
                    }
                    MyInput {
                        width: parent.width
                        isInContent: true
                        labelText: "邮箱"
                        regex: page.t.reEmail
                        errText: "邮箱格式不正确"
                        textObj: page.pageState.email
                    }
                    Row {
                        width: parent.width
                        MyInput {
                            width: parent.width - codeBtn.width - MyScale.u(30)
                            isInContent: true
                            labelText: "邮箱验证码"
                            regex: page.t.reEmailCode
                            errText: "验证码格式不正确"
                            textObj: page.pageState.emailCode
                        }
                        MyBtn {
                            id: codeBtn
                            anchors.verticalCenter: parent.verticalCenter
                            isInContentBlock: true
                            text: page.pageState.code.buttonText
                            selected: page.pageState.code.mayRequest
                            tapAction: page.pageState.code.mayRequest ? () => page.pageState.requestCode() : null
                        }
                    }
                }
            }
            Loader { sourceComponent: agreementRow; width: parent.width }
            MyFullBtn {
                objectName: "signUpBtn"
                width: parent.width
                text: "  " + page.t.signUp + "  "
                asyncTap: page.pageState.submitTap
            }
        }
    }

    // "同意《用户协议》《隐私政策》" and the agreement switch; a tap on the row toggles it
    Component {
        id: agreementRow
        Item {
            height: MyScale.u(150)
            MouseArea {
                anchors.fill: parent
                onClicked: page.pageState.agreement = !page.pageState.agreement
            }
            Row {
                x: MyScale.u(80)
                anchors.verticalCenter: parent.verticalCenter
                MyTextCross { text: "同意" }
                MyTextCross {
                    text: "《用户协议》"
                    color: MyKit.accentChipColor
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: page.pageState.openUserAgreement() }
                }
                MyTextCross {
                    text: "《隐私政策》"
                    color: MyKit.accentChipColor
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: page.pageState.openPrivacyPolicy() }
                }
            }
            MySwitchBool {
                anchors.right: parent.right
                anchors.rightMargin: MyScale.u(80)
                anchors.verticalCenter: parent.verticalCenter
                value: page.pageState.agreement
                onChanged: v => page.pageState.agreement = v
            }
        }
    }

    Component {
        id: appendInfo
        Column {
            topPadding: MyScale.u(30)
            leftPadding: MyScale.u(80)
            spacing: MyScale.u(40)
            Repeater {
                model: [
                    { text: page.signUp ? "• 已经有账号，前往登录账号" : "• 还没有账号，前往注册账号", act: () => page.pageState.switchMode() },
                    { text: "• 收不到验证码", act: () => page.pageState.openCodeHelp() },
                    { text: "• 忘记账号/忘记密码", act: () => page.pageState.openRetrieve() }
                ].filter(link => link.text !== "• 忘记账号/忘记密码" || page.pageState.canRetrieve)
                MyTextCross {
                    required property var modelData
                    text: modelData.text
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: modelData.act() }
                }
            }
        }
    }
}
