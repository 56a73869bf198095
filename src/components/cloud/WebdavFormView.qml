import QtQuick
import Quillon
import Wavenest.Shell

// The blocks the WebDAV add and edit pages share: the inputs, the access switch with
// its note, the connection test and the save button.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    property string buttonText: "添加"
    required property WvnWebdavForm pageState

    title: page.pageState.title
    padding: [30, 30, 0, 0]

    Component.onCompleted: {
        if (page.routeArgument !== undefined && page.routeArgument !== null)
            page.pageState.routeArgument = page.routeArgument
    }
    MyTextBox { id: nameBox; value: page.pageState.name; onValueChanged: page.pageState.name = value }
    MyTextBox { id: linkBox; value: page.pageState.link; onValueChanged: page.pageState.link = value }
    MyTextBox { id: userBox; value: page.pageState.username; onValueChanged: page.pageState.username = value }
    MyTextBox { id: passwdBox; value: page.pageState.passwd; onValueChanged: page.pageState.passwd = value }
    MyTextBox { id: pemBox; value: page.pageState.pem; onValueChanged: page.pageState.pem = value }

    Component {
        id: inputs
        MySettingContentBlock {
            width: parent ? parent.width : 0
            Column {
                width: parent ? parent.width : 0
                MyInput {
                    objectName: "webdavName"
                    width: parent.width
                    textObj: nameBox
                    labelText: "* 连接名称"
                    hintText: "您可以随意起一个名称"
                    errText: "限制1 ~ 2000个字符"
                    lengthMin: 1
                    lengthMax: 2000
                }
                MyInput {
                    objectName: "webdavLink"
                    width: parent.width
                    textObj: linkBox
                    labelText: "服务器链接"
                    hintText: "webdav服务器的URL链接"
                    regex: "^http[s]?://.*$"
                    countMaxLimit: 5000
                }
                MyInput {
                    objectName: "webdavUser"
                    width: parent.width
                    textObj: userBox
                    labelText: "连接用户名"
                    hintText: "登录webdav的用户名"
                    countMaxLimit: 1000
                }
                MyInputPasswd {
                    objectName: "webdavPasswd"
                    width: parent.width
                    textObj: passwdBox
                    labelText: "连接密码"
                    hintText: "登录webdav的密码"
                }
                MyInput {
                    objectName: "webdavPem"
                    width: parent.width
                    textObj: pemBox
                    labelText: "自签名证书"
                    hintText: "可选，一般不填，用于验证连接安全"
                    countMaxLimit: 5000
                    // a certificate is lines of text: a pasted one keeps them
                    maxLines: 6
                }
            }
        }
    }
    Component {
        id: access
        MySettingTitleContentBlock {
            width: parent ? parent.width : 0
            title: "访问权限"
            explain: page.pageState.accessNote
            MySwitchText {
                objectName: "webdavAccess"
                width: parent ? parent.width : 0
                values: [200, 0]
                texts: ["公开", "私密"]
                value: page.pageState.access
                onChanged: v => page.pageState.access = v
            }
        }
    }
    Component {
        id: help
        MySettingTitleContentBlock {
            width: parent ? parent.width : 0
            title: "帮助"
            Column {
                width: parent ? parent.width : 0
                spacing: MyScale.u(20)
                MyTextCross {
                    objectName: "webdavTestedLink"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    text: page.pageState.testedLink
                }
                MyTextMain {
                    objectName: "webdavTestStatus"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    // what is wrong may take more than a line
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                    rFontSize: 45
                    text: page.pageState.testStatus
                }
                MyBtn {
                    objectName: "webdavTest"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "检查webdav状态"
                    shadow: true
                    tapAction: () => page.pageState.test()
                }
            }
        }
    }
    Component {
        id: button
        MyFullBtn {
            objectName: "webdavSave"
            text: page.buttonText
            tapAction: () => page.pageState.submit()
        }
    }

    columnBuilder: Component {
        MyPageContent {
            bottomButton: button
            Loader { width: parent.width; sourceComponent: inputs }
            Loader { width: parent.width; sourceComponent: access }
            Loader { width: parent.width; sourceComponent: help }
        }
    }
    rowBuilder: Component {
        MyPageContent {
            Loader { width: parent.width; sourceComponent: inputs }
        }
    }
    rowSecondaryBuilder: Component {
        MyPageContent {
            Loader { width: parent.width; sourceComponent: access }
            Loader { width: parent.width; sourceComponent: help }
            Loader { width: parent.width; sourceComponent: button }
        }
    }
}
