import QtQuick
import Quillon
import Wavenest.Shell

// "缩放与屏幕边距" ("/setting/ui/windowPadding"): the scale and the four margins, each
// a minus button, its value (a tap resets it) and a plus button.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument

    title: "缩放与屏幕边距"

    required property WvnWindowPaddingPage pageState

    component Stepper: MySettingTitleContentBlock {
        id: block
        property int stepper: 0
        title: page.pageState.titleOf(stepper)
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScale.u(40)
            MyBtn {
                objectName: "stepDown" + block.stepper
                svgName: "subtract"
                isInContentBlock: true
                tapAction: () => page.pageState.stepDown(block.stepper)
            }
            MyBtn {
                objectName: "reset" + block.stepper
                text: page.pageState.labels[block.stepper]
                isInContentBlock: true
                tapAction: () => page.pageState.reset(block.stepper)
            }
            MyBtn {
                objectName: "stepUp" + block.stepper
                svgName: "addtion"
                isInContentBlock: true
                tapAction: () => page.pageState.stepUp(block.stepper)
            }
        }
    }
    Component {
        id: warning
        Item {
            implicitHeight: text.implicitHeight + MyScale.u(40)
            MyTextMain {
                id: text
                x: MyScale.u(80)
                y: MyScale.u(20)
                width: parent.width - MyScale.u(160)
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                text: "• 请注意！本页面的功能都是比较危险的操作！\n• 如果调的太大或太小，可能会导致无法正常显示。\n• 如果您需要恢复，但app已经无法操作，可在系统设置中清除塔文的数据，或是直接卸载重装。\n"
            }
        }
    }
    Component { id: scaleBlock; Stepper { stepper: WvnWindowPaddingPage.Scale } }
    Component { id: topBlock; Stepper { stepper: WvnWindowPaddingPage.Top } }
    Component { id: bottomBlock; Stepper { stepper: WvnWindowPaddingPage.Bottom } }
    Component { id: leftBlock; Stepper { stepper: WvnWindowPaddingPage.Left } }
    Component { id: rightBlock; Stepper { stepper: WvnWindowPaddingPage.Right } }

    columnBuilder: Component {
        MyPageContent {
            Loader { width: parent.width; sourceComponent: warning }
            Loader { width: parent.width; sourceComponent: scaleBlock }
            Loader { width: parent.width; sourceComponent: topBlock }
            Loader { width: parent.width; sourceComponent: bottomBlock }
            Loader { width: parent.width; sourceComponent: leftBlock }
            Loader { width: parent.width; sourceComponent: rightBlock }
        }
    }
    rowBuilder: Component {
        MyPageContent {
            Loader { width: parent.width; sourceComponent: warning }
            Loader { width: parent.width; sourceComponent: scaleBlock }
        }
    }
    rowSecondaryBuilder: Component {
        MyPageContent {
            Loader { width: parent.width; sourceComponent: topBlock }
            Loader { width: parent.width; sourceComponent: bottomBlock }
            Loader { width: parent.width; sourceComponent: leftBlock }
            Loader { width: parent.width; sourceComponent: rightBlock }
        }
    }
}
