import QtQuick
import Quillon
import Wavenest.Shell

// "拟物时钟设置" ("/plugins/tavrinClock/setting"): whether the dial shows the song's picture.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "拟物时钟设置"

    body: Component {
        MyPageContent {
            MySettingContentBlock {
                width: parent.width
                Row {
                    width: parent.width
                    spacing: MyScale.u(30)
                    MySvg { name: "picture_d"; anchors.verticalCenter: parent.verticalCenter }
                    MyTextMain {
                        width: parent.width - MyScale.u(64) - sw.width - MyScale.u(60)
                        anchors.verticalCenter: parent.verticalCenter
                        text: "显示歌曲图"
                        font.weight: Font.Normal
                    }
                    MySwitchBool {
                        id: sw
                        objectName: "clockShowIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        value: WvnPlugins.store ? WvnPlugins.store.tavrinClockShowIcon : false
                        tapAction: () => { if (WvnPlugins.store) WvnPlugins.store.flipTavrinClockShowIcon() }
                    }
                }
            }
        }
    }
}
