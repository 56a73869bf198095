import QtQuick
import Quillon
import Wavenest.Shell

// "绑定邮箱": an address and the code mailed to it.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "绑定邮箱"

    UserBindEmailCtrl { id: form }

    body: Component {
        MyPageContent {
            MyTextCross {
                width: parent.width
                height: MyScale.u(120)
                text: form.accountLine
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
                }
            }
            MyFullBtn {
                objectName: "submitBtn"
                width: parent.width
                text: " 绑定 "
                asyncTap: form.submitTap
            }
        }
    }
}
