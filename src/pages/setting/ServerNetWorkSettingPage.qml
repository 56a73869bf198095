import QtQuick
import Quillon
import Wavenest.Shell

// "自定义服务器": the service's base URL and its three headers, a probe, and saving.
// ServerNetWorkSettingPage (C++) derives, checks, probes and saves.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "自定义服务器"

    required property ServerNetWorkSettingPageCtrl pageState

    body: Component {
        MyPageContent {
            MyTextCross {
                width: parent.width
                height: MyScale.u(120)
                text: "自定义App服务器的域名/IP"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            // made again after "download" rewrote the boxes, so the inputs show them
            Loader {
                id: fields
                width: parent.width
                sourceComponent: fieldsComponent
                Connections {
                    target: page.pageState
                    function onApplied() { fields.active = false; fields.active = true }
                }
            }
            MyTextCross {
                objectName: "serverUnderTest"
                width: parent.width
                height: MyScale.u(70)
                text: page.pageState.serverUnderTest
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            MyTextMain {
                objectName: "serverStatus"
                width: parent.width
                height: MyScale.u(90)
                text: page.pageState.status
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MyFullBtn {
                width: parent.width
                text: "检查服务器状态"
                selected: false
                tapAction: () => page.pageState.probe()
            }
            MyFullBtn {
                objectName: "saveServerBtn"
                width: parent.width
                text: " 确定 "
                asyncTap: page.pageState.saveTap
            }
        }
    }

    Component {
        id: fieldsComponent
        MySettingContentBlock {
            Column {
                width: parent.width
                Row {
                    width: parent.width
                    MyInput {
                        objectName: "baseUrlInput"
                        width: parent.width - applyBtn.width
                        isInContent: true
                        labelText: "BaseUrl: "
                        regex: page.pageState.pattern
                        errText: "BaseUrl不符合要求"
                        textObj: page.pageState.baseUrl
                        onSubmitted: page.pageState.apply()
                    }
                    MyBtn {
                        id: applyBtn
                        anchors.verticalCenter: parent.verticalCenter
                        svgName: "download"
                        tapAction: () => page.pageState.apply()
                    }
                }
                MyInput { width: parent.width; isInContent: true; labelText: "Referer: "; textObj: page.pageState.referer }
                MyInput { width: parent.width; isInContent: true; labelText: "Origin:  "; textObj: page.pageState.origin }
                MyInput { width: parent.width; isInContent: true; labelText: "Host:    "; textObj: page.pageState.host }
            }
        }
    }
}
