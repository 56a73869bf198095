import QtQuick
import Quillon
import Wavenest.Shell

// "界面设置" ("/setting/ui"): the animation level and the interface rows; side by side
// in a wide window.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument

    title: "界面设置"

    required property WvnUISettingPage pageState

    Component {
        id: animationBlock
        MySettingTitleContentBlock {
            title: "动画效果"
            explain: page.pageState.levelExplain
            MySwitchText {
                objectName: "animationLevel"
                width: parent.width
                values: page.pageState.levels
                texts: page.pageState.levelTexts
                value: page.pageState.level
                onChanged: v => page.pageState.setLevel(v)
            }
        }
    }
    Component {
        id: settingBlock
        MySettingContentBlock {
            MySettingList {
                objectName: "uiSettings"
                width: parent.width
                isInContent: true
                shrinkWrap: true
                interactive: false
                controller: page.pageState.controller
            }
        }
    }

    columnBuilder: Component {
        MyPageContent {
            Loader { width: parent.width; sourceComponent: animationBlock }
            Loader { width: parent.width; sourceComponent: settingBlock }
        }
    }
    rowBuilder: Component {
        MyPageContent {
            Loader { width: parent.width; sourceComponent: animationBlock }
        }
    }
    rowSecondaryBuilder: Component {
        MyPageContent {
            Loader { width: parent.width; sourceComponent: settingBlock }
        }
    }
}
