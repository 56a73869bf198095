import QtQuick
import Quillon
import Wavenest.Shell

// "服务后台管理": publishing a version, and the client downloads.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "服务后台管理"

    required property ServerManageCtrl pageState

    body: Component {
        MyPageContent {
            MySettingContentBlock {
                width: parent.width
                MySettingList {
                    objectName: "serverManageList"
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
