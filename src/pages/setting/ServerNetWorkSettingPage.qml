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

    ServerNetWorkSettingPageCtrl { id: ctrl }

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
                    target: ctrl
                    function onApplied() { fields.active = false; fields.active = true }
                }
            }
            MyTextCross {
                objectName: "serverUnderTest"
                width: parent.width
                height: MyScale.u(70)
                text: ctrl.serverUnderTest
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            MyTextMain {
                objectName: "serverStatus"
                width: parent.width
                height: MyScale.u(90)
                text: ctrl.status
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MyFullBtn {
                width: parent.width
                text: "检查服务器状态"
                selected: false
                tapAction: () => ctrl.probe()
            }
            MyFullBtn {
                objectName: "saveServerBtn"
                width: parent.width
                text: " 确定 "
                asyncTap: ctrl.saveTap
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
                        regex: ctrl.pattern
                        errText: "BaseUrl不符合要求"
                        textObj: ctrl.baseUrl
                        onSubmitted: ctrl.apply()
                    }
                    MyBtn {
                        id: applyBtn
                        anchors.verticalCenter: parent.verticalCenter
                        svgName: "download"
                        tapAction: () => ctrl.apply()
                    }
                }
                MyInput { width: parent.width; isInContent: true; labelText: "Referer: "; textObj: ctrl.referer }
                MyInput { width: parent.width; isInContent: true; labelText: "Origin:  "; textObj: ctrl.origin }
                MyInput { width: parent.width; isInContent: true; labelText: "Host:    "; textObj: ctrl.host }
            }
        }
    }
}
