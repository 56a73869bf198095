import QtQuick
import Quillon
import Wavenest.Shell

// "修改用户名": one rename in 30 days, as the service decides.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "修改用户名"

    required property ResetUserNamePageCtrl pageState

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
                    regex: page.pageState.texts.reName
                    errText: page.pageState.texts.nameRule
                    textObj: page.pageState.name
                    onSubmitted: page.pageState.submit()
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
}
