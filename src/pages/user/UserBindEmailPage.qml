import QtQuick
import Quillon
import Wavenest.Shell

// "绑定邮箱": an address and the code mailed to it.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "绑定邮箱"

    required property UserBindEmailCtrl pageState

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
                }
            }
            MyFullBtn {
                objectName: "submitBtn"
                width: parent.width
                text: " 绑定 "
                asyncTap: page.pageState.submitTap
            }
        }
    }
}
