import QtQuick
import Quillon
import Wavenest.Shell

// "隐藏设置": experimental and developer pages.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "隐藏设置"

    required property WvnHideSettingPage pageState

    body: Component {
        MyPageContent {
            MyTextCross {
                width: parent.width
                height: MyScale.u(120)
                text: "这里包含了实验性功能或是用于开发App使用的功能"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MySettingContentBlock {
                width: parent.width
                MySettingList {
                    objectName: "hideSettingList"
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
