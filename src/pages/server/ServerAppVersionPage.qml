import QtQuick
import Quillon
import Wavenest.Shell

// The version form: the record's texts, each platform's links, the two switches and
// " 添加 ". ServerAppVersionPage (C++) posts one record per platform with links.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    required property ServerAppVersionPageCtrl pageState

    body: Component {
        MyPageContent {
            MySettingContentBlock {
                width: parent.width
                Column {
                    width: parent.width
                    Repeater {
                        model: page.pageState.fields
                        MyInput {
                            required property var modelData
                            width: parent.width
                            isInContent: true
                            labelText: modelData.label
                            textObj: modelData.box
                            maxLines: modelData.multiline ? 20 : 1
                        }
                    }
                }
            }
            MySettingContentBlock {
                width: parent.width
                Column {
                    width: parent.width
                    Repeater {
                        model: [
                            { title: "是否重要", value: () => page.pageState.important, toggle: () => page.pageState.important = !page.pageState.important },
                            { title: "是否必要", value: () => page.pageState.necessary, toggle: () => page.pageState.necessary = !page.pageState.necessary }
                        ]
                        Item {
                            required property var modelData
                            width: parent.width
                            height: MyScale.u(150)
                            MyTextMain {
                                x: MyScale.u(40)
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.title
                                rFontSize: 42
                            }
                            MySwitchBool {
                                anchors.right: parent.right
                                anchors.rightMargin: MyScale.u(40)
                                anchors.verticalCenter: parent.verticalCenter
                                value: { page.pageState.important; page.pageState.necessary; return modelData.value() }
                                tapAction: () => modelData.toggle()
                            }
                        }
                    }
                }
            }
            MyFullBtn {
                objectName: "addVersionBtn"
                width: parent.width
                text: " 添加 "
                asyncTap: page.pageState.addTap
            }
        }
    }
}
