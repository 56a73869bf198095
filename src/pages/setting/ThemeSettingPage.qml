import QtQuick
import Quillon
import Wavenest.Shell

// "主题" ("/setting/theme"): how the theme follows day and night, the day and night
// themes with their pictures, the window style and the now-playing background. In a
// wide window the theme choices stand left, the window style and the list right.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument

    title: "主题"

    required property WvnThemeSettingPage pageState

    // a follow-time row: the start as a button, then what it switches to
    component TimeRow: Row {
        property string time
        property string tail
        property bool night: false
        spacing: MyScale.u(20)
        MyBtn {
            objectName: parent.night ? "nightTimeBtn" : "lightTimeBtn"
            text: parent.time
            isInContentBlock: true
            tapAction: () => page.pageState.openTimeSheet(parent.night)
        }
        MyTextMain {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.tail
        }
    }

    Component {
        id: modeBlock
        MySettingTitleContentBlock {
            title: "主题模式"
            explain: page.pageState.useModelExplain
            Column {
                width: parent.width
                spacing: MyScale.u(30)
                MyDropdownButton {
                    objectName: "useModel"
                    values: page.pageState.useModels
                    value: page.pageState.useModel
                    toName: v => page.pageState.useModelName(v)
                    rWidth: 500
                    onChanged: v => page.pageState.chooseUseModel(v)
                }
                TimeRow {
                    visible: page.pageState.isFollowTime
                    time: page.pageState.lightTimeText
                    tail: "时切换白昼模式"
                }
                TimeRow {
                    visible: page.pageState.isFollowTime
                    time: page.pageState.nightTimeText
                    tail: "时切换夜间模式"
                    night: true
                }
            }
        }
    }
    component ThemeBlock: MySettingTitleContentBlock {
        id: block
        property bool night: false
        title: night ? "夜间主题选择" : "白昼主题选择"
        leaderSvgImg: night ? "moon" : "sun"
        explain: night ? "• 选择当切换到夜间模式时使用的主题" : "• 选择当切换到白昼模式时使用的主题"
        Column {
            width: parent.width
            spacing: MyScale.u(30)
            MySwitchText {
                objectName: block.night ? "nightTheme" : "lightTheme"
                width: parent.width
                values: block.night ? page.pageState.nightThemes : page.pageState.lightThemes
                texts: page.pageState.familyTexts
                value: block.night ? page.pageState.nightIndex : page.pageState.lightIndex
                onChanged: v => block.night ? page.pageState.chooseNightTheme(v) : page.pageState.chooseLightTheme(v)
            }
            MySettingList {
                width: parent.width
                isInContent: true
                shrinkWrap: true
                interactive: false
                controller: block.night ? page.pageState.nightPictures : page.pageState.lightPictures
            }
        }
    }
    Component { id: lightBlock; ThemeBlock {} }
    Component { id: nightBlock; ThemeBlock { night: true } }
    Component {
        id: styleBlock
        MySettingTitleContentBlock {
            title: "窗口背景样式"
            explain: page.pageState.windowStyleExplain
            MyDropdownButton {
                objectName: "windowStyle"
                values: page.pageState.windowStyles
                value: page.pageState.windowStyle
                toName: v => page.pageState.windowStyleName(v)
                rWidth: 500
                onChanged: v => page.pageState.chooseWindowStyle(v)
            }
        }
    }
    Component {
        id: settingBlock
        MySettingContentBlock {
            MySettingList {
                objectName: "themeSettings"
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
            Loader { width: parent.width; sourceComponent: modeBlock }
            Loader { width: parent.width; sourceComponent: lightBlock }
            Loader { width: parent.width; sourceComponent: nightBlock }
            Loader { width: parent.width; sourceComponent: styleBlock }
            Loader { width: parent.width; sourceComponent: settingBlock }
        }
    }
    rowBuilder: Component {
        MyPageContent {
            Loader { width: parent.width; sourceComponent: modeBlock }
            Loader { width: parent.width; sourceComponent: lightBlock }
            Loader { width: parent.width; sourceComponent: nightBlock }
        }
    }
    rowSecondaryBuilder: Component {
        MyPageContent {
            Loader { width: parent.width; sourceComponent: styleBlock }
            Loader { width: parent.width; sourceComponent: settingBlock }
        }
    }
}
