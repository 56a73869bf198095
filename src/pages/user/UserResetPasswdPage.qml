import QtQuick
import Quillon
import Wavenest.Shell

// "修改密码": the old password and a new one; or the e-mail recovery by its link.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "修改密码"

    required property UserResetPasswdCtrl pageState

    body: Component {
        MyPageContent {
            MyTextCross {
                width: parent.width
                height: MyScale.u(120)
                text: page.pageState.accountLine
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            MySettingContentBlock {
                width: parent.width
                Column {
                    width: parent.width
                    MyInputPasswd {
                        width: parent.width
                        isInContent: true
                        labelText: "旧密码"
                        regex: page.pageState.texts.rePasswd
                        errText: page.pageState.texts.passwdRule
                        textObj: page.pageState.oldPasswd
                        onSubmitted: page.pageState.submit()
                    }
                    MyInputPasswd {
                        width: parent.width
                        isInContent: true
                        labelText: "新密码"
                        regex: page.pageState.texts.rePasswd
                        errText: page.pageState.texts.passwdRule
                        textObj: page.pageState.newPasswd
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
            // leaves the page: not while a change is being sent
            MyTextCross {
                objectName: "retrieveLink"
                width: parent.width
                height: MyScale.u(100)
                text: "验证邮箱修改密码"
                color: MyKit.accentChipColor
                opacity: page.pageState.busy ? 0.4 : 1
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                MouseArea {
                    anchors.fill: parent
                    enabled: !page.pageState.busy
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.pageState.openRetrieve()
                }
            }
        }
    }
}
