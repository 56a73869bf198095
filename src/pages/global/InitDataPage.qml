import QtQuick
import Quillon
import Wavenest.Shell

// "正在初始化数据": dots while the check runs, then "已完成" (the page closes by
// itself), or what is missing and how to install it.
Item {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument

    required property InitDataPageCtrl pageState
    Component.onCompleted: page.pageState.start()

    MyWindowBase {
        anchors.fill: parent
        MySettingTitleContentBlock {
            id: block
            x: MyScale.u(50)
            y: MyScale.u(50)
            width: parent.width - MyScale.u(100)
            title: "正在初始化数据"
            Item {
                width: parent.width
                height: Math.max(MyScale.u(300), page.height - MyScale.u(560))
                MyLoadingDots {
                    anchors.centerIn: parent
                    visible: page.pageState.loading
                    size: Math.min(parent.width, parent.height) / 4
                }
                Column {
                    anchors.centerIn: parent
                    width: parent.width - MyScale.u(60)
                    visible: !page.pageState.loading
                    spacing: MyScale.u(40)
                    MyTextMain {
                        objectName: "initDataMessage"
                        width: parent.width
                        text: page.pageState.message
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        rFontSize: page.pageState.missing ? 40 : 50
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: page.pageState.missing
                        spacing: MyScale.u(60)
                        MyBtn { objectName: "retryBtn"; text: "重新检查"; selected: true; tapAction: () => page.pageState.retry() }
                        MyBtn { objectName: "skipBtn"; text: "继续"; tapAction: () => page.pageState.skip() }
                    }
                }
            }
        }
    }
}
