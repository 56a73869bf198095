import QtQuick
import Quillon
import Wavenest.Shell

// The song forms: a new song ("/playlist/addsong", `editing` false) and a copy of one
// ("/playlist/editsong", `editing` true): cover, name and artist, the source block,
// the source list button and the save button. A narrow window scrolls one column with
// the button fixed below; a wide one puts the source block and the button on the right.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    property bool editing: false
    readonly property QtObject images: WvnImages

    title: page.pageState.title
    padding: [30, 30, 0, 0]

    required property WvnSongEditor pageState
    Component.onCompleted: {
        page.pageState.editing = page.editing
        page.pageState.routeArgument = page.routeArgument
        page.pageState.start()
    }

    Component {
        id: coverView
        Item {
            width: parent ? parent.width : 0
            readonly property real side: MyThemeStore.viewMinLine / 2
            height: side
            MySongIcon {
                objectName: "songEditorCover"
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
        MySettingContentBlock {
            width: parent ? parent.width : 0
            Column {
                width: parent ? parent.width : 0
                MyInput {
                    objectName: "songNameInput"
                    width: parent.width
                    textObj: page.pageState.nameBox
                    labelText: "歌曲名称"
                    lengthMin: 1
                    lengthMax: 1000
                    errText: "限制1 ~ 1000个字符"
                    selectAllOnFocusTap: true
                }
                MyInput {
                    objectName: "songArtistInput"
                    width: parent.width
                    textObj: page.pageState.artistBox
                    labelText: "艺术家"
                    lengthMax: 1000
                    errText: "限制0 ~ 1000个字符"
                    selectAllOnFocusTap: true
                }
            }
        }
    }

    Component {
        id: srcBlock
        SongSrcBlock {
            width: parent ? parent.width : 0
            form: page.pageState
        }
    }

    Component {
        id: srcListBtn
        MyContentButton {
            objectName: "srcListButton"
            width: parent ? parent.width : 0
            blockHeight: MyScale.u(160)
            MyTextMain {
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                text: "音源管理"
            }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: MyScale.u(20)
                MyTextCross {
                    objectName: "srcCounter"
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.pageState.counterText
                }
                MySvg {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "pointRight"
                    size: MyScale.u(50)
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: page.pageState.showSrcList()
            }
        }
    }

    Component {
        id: saveBtn
        MyFullBtn {
            objectName: "songEditorSave"
            text: page.pageState.buttonText
            tapAction: () => page.pageState.save()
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
                    Loader { width: parent.width; sourceComponent: srcBlock }
                    Loader { width: parent.width; sourceComponent: srcListBtn }
                }
            }
            Loader {
                id: btnLoader
                y: parent.height - height
                width: parent.width
                sourceComponent: saveBtn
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
                Loader { width: parent.width; sourceComponent: srcBlock }
                Loader { width: parent.width; sourceComponent: srcListBtn }
                Loader { width: parent.width; sourceComponent: saveBtn }
                Item { width: 1; height: MyScale.u(50) }
            }
        }
    }
}
