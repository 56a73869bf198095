import QtQuick
import Quillon
import Wavenest.Shell

// "修改用户名": one rename in 30 days, as the service decides.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "修改用户名"

    ResetUserNamePageCtrl { id: form }

    body: Component {
        MyPageContent {
            MyTextCross {
                width: parent.width
                height: MyScale.u(120)
                text: "用户名每30天只能修改一次"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            MySettingContentBlock {
                width: parent.width
                MyInput {
                    width: parent.width
                    isInContent: true
                    labelText: "新用户名"
                    regex: form.texts.reName
                    errText: form.texts.nameRule
                    textObj: form.name
                    onSubmitted: form.submit()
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
}
