import QtQuick
import Quillon
import Wavenest.Shell

// "系统权限" ("/setting/systemPermission"): the permissions the program uses.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "系统权限"

    required property WvnPermissionSettingPage pageState

    body: Component {
        MyPageContent {
            MySettingContentBlock {
                width: parent.width
                MySettingList {
                    objectName: "permissionList"
                    width: parent.width
                    isInContent: true
                    shrinkWrap: true
                    interactive: false
                    controller: page.pageState.controller
                }
            }
        }
    }
}
