import QtQuick
import Quillon
import Wavenest.Shell

// The lyric information forms: adding a cloud lyric ("/lyric/addlyric", `editing`
// false) and changing one's information ("/lyric/editlyric", `editing` true): the
// name and artist, the copyright switch and the action button. A narrow window
// scrolls one column with the button fixed below; a wide one puts the copyright
// block and the button on the right.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    property bool editing: false

    title: page.pageState.title
    padding: [30, 30, 0, 0]

    required property WvnLyricInfoEditor pageState
    Component.onCompleted: {
        page.pageState.editing = page.editing
        page.pageState.routeArgument = page.routeArgument
    }

    Component {
        id: inputInfo
        MySettingContentBlock {
            width: parent ? parent.width : 0
            Column {
                width: parent ? parent.width : 0
                MyInput {
                    objectName: "lyricNameInput"
                    width: parent.width
                    textObj: page.pageState.nameBox
                    labelText: page.pageState.nameLabel
                    errText: "限制1 ~ 1000个字符"
                    lengthMin: 1
                    lengthMax: page.pageState.nameMax
                    isInContent: true
                }
                MyInput {
                    objectName: "lyricArtistInput"
                    width: parent.width
                    textObj: page.pageState.artistBox
                    labelText: "艺术家"
                    lengthMax: page.pageState.artistMax
                    countMaxLimit: 50
                    isInContent: true
                }
            }
        }
    }

    Component {
        id: copyrightSelect
        MySettingTitleContentBlock {
            width: parent ? parent.width : 0
            title: "版权"
            explain: page.pageState.copyrightTip
            Column {
                width: parent ? parent.width : 0
                MySwitchText {
                    objectName: "copyrightSwitch"
                    width: parent.width
                    values: [10, 20]
                    texts: ["原创", "转载"]
                    value: page.pageState.copyright
                    onChanged: v => page.pageState.copyright = v
                }
            }
        }
    }

    Component {
        id: actionBtn
        MyFullBtn {
            objectName: "lyricInfoAction"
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
                    Item { width: 1; height: MyScale.u(30) }
                    Loader { width: parent.width; sourceComponent: inputInfo }
                    Loader { width: parent.width; sourceComponent: copyrightSelect }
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
                Loader { width: parent.width; sourceComponent: copyrightSelect }
                Loader { width: parent.width; sourceComponent: actionBtn }
                Item { width: 1; height: MyScale.u(50) }
            }
        }
    }
}
