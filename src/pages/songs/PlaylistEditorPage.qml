import QtQuick
import Quillon
import Wavenest.Shell

// The playlist forms: creating a list ("/playlist/addlist", `editing` false) and
// editing one ("/playlist/editlist", `editing` true): cover, name and note, access
// and password, and the action button. A narrow window scrolls one column with the
// button fixed below; a wide one puts the access block and the button on the right.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    property bool editing: false
    // pictures come through the provider the singleton installs on this engine
    readonly property QtObject images: WvnImages

    title: page.pageState.title
    padding: [30, 30, 0, 0]

    required property WvnPlaylistEditor pageState
    Component.onCompleted: {
        page.pageState.editing = page.editing
        page.pageState.routeArgument = page.routeArgument
    }

    Component {
        id: coverView
        Item {
            width: parent ? parent.width : 0
            readonly property real side: MyThemeStore.viewMinLine / 2
            height: side
            MyListIcon {
                objectName: "editorCover"
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.side
                height: parent.side
                radius: Math.floor(parent.side / 7)
                source: page.pageState.icon
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.pageState.pickIcon()
                }
            }
        }
    }

    Component {
        id: inputInfo
        Column {
            width: parent ? parent.width : 0
            MyInput {
                objectName: "nameInput"
                width: parent.width
                textObj: page.pageState.nameBox
                labelText: page.pageState.nameLabel
                lengthMin: 1
                lengthMax: page.pageState.nameMax
                errText: "限制1 ~ 50个字符"
                selectAllOnFocusTap: true
            }
            MyInput {
                objectName: "depictInput"
                width: parent.width
                textObj: page.pageState.depictBox
                labelText: "备注"
                hintText: "可选"
                lengthMax: page.pageState.depictMax
                countMaxLimit: 255
            }
        }
    }

    Component {
        id: accessSelect
        Item {
            width: parent ? parent.width : 0
            height: page.pageState.isLocal ? localNote.height : accessBlock.height
            MySettingContentBlock {
                id: localNote
                visible: page.pageState.isLocal
                width: parent.width
                Column {
                    width: parent ? parent.width : 0
                    MyTextCross { width: parent.width; wrapMode: Text.Wrap; text: "• 正在创建的是本地歌单。" }
                    MyTextCross { width: parent.width; wrapMode: Text.Wrap; text: "• 该歌单不能跨设备同步歌曲，但创建无需网络连接。" }
                }
            }
            MySettingTitleContentBlock {
                id: accessBlock
                visible: !page.pageState.isLocal
                width: parent.width
                title: "访问权限"
                explain: page.pageState.accessTip
                Column {
                    width: parent ? parent.width : 0
                    MySwitchText {
                        objectName: "accessSwitch"
                        width: parent.width
                        values: [200, 100, 0]
                        texts: ["公开", "保护", "私密"]
                        value: page.pageState.access
                        onChanged: v => page.pageState.access = v
                    }
                    Item { width: 1; height: page.pageState.access === 100 ? MyScale.u(50) : 0 }
                    MyInputPasswd {
                        objectName: "passwdInput"
                        visible: page.pageState.access === 100
                        width: parent.width
                        textObj: page.pageState.passwdBox
                        labelText: page.pageState.passwdLabel
                        regex: page.pageState.passwdRegex
                        errText: "限制4 ~ 10个字符，仅允许数字、字母"
                    }
                }
            }
        }
    }

    Component {
        id: actionBtn
        MyFullBtn {
            objectName: "editorAction"
            text: page.pageState.buttonText
            asyncTap: page.pageState.tap
        }
    }

    columnBuilder: Component {
        Item {
            Flickable {
                id: scroller
                width: parent.width
                height: parent.height - btnLoader.height
                contentHeight: columnContent.height
                clip: true
                Column {
                    id: columnContent
                    width: scroller.width
                    Loader { width: parent.width; sourceComponent: coverView }
                    Item { width: 1; height: MyScale.u(50) }
                    Loader { width: parent.width; sourceComponent: inputInfo }
                    Loader { width: parent.width; sourceComponent: accessSelect }
                }
            }
            Loader {
                id: btnLoader
                y: parent.height - height
                width: parent.width
                sourceComponent: actionBtn
            }
        }
    }
    rowBuilder: Component {
        Flickable {
            contentHeight: leftContent.height
            clip: true
            Column {
                id: leftContent
                width: parent.width
                Item { width: 1; height: MyScale.u(50) }
                Loader { width: parent.width; sourceComponent: coverView }
                Item { width: 1; height: MyScale.u(50) }
                Loader { width: parent.width; sourceComponent: inputInfo }
            }
        }
    }
    rowSecondaryBuilder: Component {
        Flickable {
            contentHeight: rightContent.height
            clip: true
            Column {
                id: rightContent
                width: parent.width
                Item { width: 1; height: MyScale.u(50) }
                Loader { width: parent.width; sourceComponent: accessSelect }
                Loader { width: parent.width; sourceComponent: actionBtn }
                Item { width: 1; height: MyScale.u(50) }
            }
        }
    }
}
