import QtQuick
import Quillon
import Wavenest.Shell

// "插件管理" ("/plugins/manager"): the plug-ins on offer, each with its icon, version,
// help and its button (install, update, remove, or none).
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    required property WvnPluginsManagerPage pageState

    title: "插件管理"

    Component.onCompleted: pageState.init()

    body: Component {
        Item {
            MyShimmerSimpleList {
                anchors.fill: parent
                visible: page.pageState.loading
            }
            ListView {
                id: list
                objectName: "pluginList"
                visible: !page.pageState.loading
                anchors.fill: parent
                anchors.margins: MyScale.u(30)
                clip: true
                spacing: MyScale.u(30)
                model: page.pageState.rows
                delegate: MySettingContentBlock {
                    id: row
                    required property var modelData
                    required property int index
                    width: list.width
                    Item {
                        width: parent.width
                        height: Math.max(icon.height, info.y + info.height)
                        Rectangle {
                            id: icon
                            width: MyScale.u(150)
                            height: width
                            radius: MyScale.u(30)
                            color: MyThemeStore.theme.tagColor
                            MySvgImage {
                                anchors.centerIn: parent
                                visible: row.modelData.icon !== ""
                                name: row.modelData.icon
                                size: MyScale.u(85)
                            }
                        }
                        Column {
                            id: head
                            x: icon.width + MyScale.u(30)
                            width: parent.width - x - action.width - MyScale.u(20)
                            spacing: MyScale.u(10)
                            MyTextMain {
                                width: parent.width
                                text: row.modelData.name
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.weight: Font.Normal
                            }
                            Row {
                                spacing: MyScale.u(20)
                                MyTag { anchors.verticalCenter: parent.verticalCenter; text: row.modelData.version }
                                MySimpleBtnHelp {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: row.modelData.hasDepict
                                    tapAction: () => page.pageState.showHelp(row.index)
                                }
                            }
                        }
                        MyBtn {
                            id: action
                            objectName: "pluginBtn" + row.modelData.tag
                            anchors.right: parent.right
                            visible: row.modelData.button !== ""
                            width: visible ? implicitWidth : 0
                            text: row.modelData.busy ? "..." : row.modelData.button
                            selected: row.modelData.highlight
                            shadow: !row.modelData.highlight
                            tapAction: () => page.pageState.tapButton(row.index)
                        }
                        MyTextCross {
                            id: info
                            x: head.x
                            y: Math.max(head.height, action.height) + MyScale.u(10)
                            width: parent.width - x
                            text: row.modelData.info
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}
