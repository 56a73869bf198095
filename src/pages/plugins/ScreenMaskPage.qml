import QtQuick
import Quillon
import Wavenest.Shell

// "屏幕遮罩" ("/plugins/screenMask"): the mask's switch, colour and opacity; every
// change is stored and sent to the desktop lyric.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument
    readonly property QtObject store: WvnPlugins.store

    title: "屏幕遮罩"
    Component.onCompleted: { if (store && !store.maskLoaded) store.loadScreenMask() }

    body: Component {
        MyPageContent {
            MySettingContentBlock {
                width: parent.width
                Column {
                    width: parent.width
                    spacing: MyScale.u(40)
                    Row {
                        width: parent.width
                        spacing: MyScale.u(30)
                        MySvg { name: "screen"; anchors.verticalCenter: parent.verticalCenter }
                        Column {
                            width: parent.width - MyScale.u(64) - maskSwitch.width - MyScale.u(60)
                            anchors.verticalCenter: parent.verticalCenter
                            MyTextMain { text: "显示屏幕遮罩"; font.weight: Font.Normal }
                            MyTextCross { width: parent.width; wrapMode: Text.Wrap; text: "开启悬浮歌词后才能显示屏幕遮罩" }
                        }
                        MySwitchBool {
                            id: maskSwitch
                            objectName: "maskEnable"
                            anchors.verticalCenter: parent.verticalCenter
                            value: page.store ? page.store.maskEnable : false
                            tapAction: () => { if (page.store) page.store.flipMaskEnable() }
                        }
                    }
                    Item {
                        objectName: "maskColorRow"
                        width: parent.width
                        height: MyScale.u(100)
                        MyTextMain { anchors.verticalCenter: parent.verticalCenter; text: "颜色"; font.weight: Font.Normal }
                        MyTextCross {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !page.store || page.store.maskDefaultColor
                            text: "默认"
                        }
                        MySvg {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: page.store ? !page.store.maskDefaultColor : false
                            name: "textSize"
                            size: MyScale.u(64)
                            color: page.store ? page.store.maskColor : null
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: { if (page.store) page.store.pickMaskColor() }
                        }
                    }
                    Item {
                        objectName: "maskResetRow"
                        width: parent.width
                        height: MyScale.u(100)
                        MyTextMain { anchors.verticalCenter: parent.verticalCenter; text: "恢复默认颜色"; font.weight: Font.Normal }
                        MySvg { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; name: "pointRight" }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: { if (page.store) page.store.askResetMaskColor() }
                        }
                    }
                }
            }
            MySettingContentBlock {
                width: parent.width
                Column {
                    width: parent.width
                    spacing: MyScale.u(20)
                    MyTextMain { text: "透明度" }
                    MyTextCross { width: parent.width; wrapMode: Text.Wrap; text: "有最大限制，防止屏幕全黑导致完全看不见" }
                    Item {
                        objectName: "maskOpacity"
                        visible: page.store ? page.store.maskLoaded : false
                        width: parent.width
                        height: MyScale.u(200)
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: MyScale.u(30)
                            radius: height / 2
                            color: MyThemeStore.theme.tagColor
                            Rectangle {
                                width: parent.width * (page.store ? page.store.maskOpacity : 0)
                                height: parent.height
                                radius: height / 2
                                color: MyThemeStore.theme.accentColor
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onPressed: m => page.store.setMaskOpacity(m.x / width)
                            onPositionChanged: m => page.store.setMaskOpacity(Math.max(0, Math.min(1, m.x / width)))
                        }
                    }
                }
            }
        }
    }
}
