import QtQuick
import Quillon
import Wavenest.Shell

// "设置" ("/setting"): one row per settings page.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "设置"

    required property WvnSettingMenuPage pageState

    body: Component {
        MyPageContent {
            MySettingContentBlock {
                width: parent.width
                MySettingList {
                    objectName: "settingMenu"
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
