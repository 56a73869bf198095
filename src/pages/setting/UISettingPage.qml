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

    WvnUISettingPage { id: ui }

    Component {
        id: animationBlock
        MySettingTitleContentBlock {
            title: "动画效果"
            explain: ui.levelExplain
            MySwitchText {
                objectName: "animationLevel"
                width: parent.width
                values: ui.levels
                texts: ui.levelTexts
                value: ui.level
                onChanged: v => ui.setLevel(v)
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
                controller: ui.controller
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
