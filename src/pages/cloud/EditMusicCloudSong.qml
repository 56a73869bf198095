import QtQuick
import Quillon
import Wavenest.Shell

// "修改歌曲信息": the cover, the name and the artist of one cloud song; the button
// checks them and saves the directory.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    readonly property QtObject images: WvnImages
    required property WvnEditMusicCloudSong pageState

    title: "修改歌曲信息"
    padding: [30, 30, 0, 0]

    Component.onCompleted: pageState.routeArgument = routeArgument
    MyTextBox { id: nameBox; value: page.pageState.name; onValueChanged: page.pageState.name = value }
    MyTextBox { id: artistBox; value: page.pageState.artist; onValueChanged: page.pageState.artist = value }

    Component {
        id: coverView
        Item {
            width: parent ? parent.width : 0
            readonly property real side: MyThemeStore.viewMinLine / 2
            height: side
            MySongIcon {
                objectName: "cloudSongCover"
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.side
                height: parent.side
                source: page.pageState.cover
                radius: Math.floor(parent.side / 7)
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.pageState.pickCover()
                }
            }
        }
    }
    Component {
        id: inputs
        MySettingContentBlock {
            width: parent ? parent.width : 0
            Column {
                width: parent ? parent.width : 0
                MyInput {
                    objectName: "songNameInput"
                    width: parent.width
                    textObj: nameBox
                    labelText: "歌曲名称"
                    hintText: "限制1 ~ 1000个字符"
                    lengthMin: 1
                    lengthMax: 1000
                    selectAllOnFocusTap: true
                }
                MyInput {
                    objectName: "songArtistInput"
                    width: parent.width
                    textObj: artistBox
                    labelText: "艺术家"
                    hintText: "限制0 ~ 1000个字符"
                    lengthMax: 1000
                    selectAllOnFocusTap: true
                }
            }
        }
    }
    Component {
        id: button
        MyFullBtn {
            objectName: "editSongBtn"
            text: "  修改  "
            tapAction: () => page.pageState.submit()
        }
    }

    columnBuilder: Component {
        MyPageContent {
            bottomButton: button
            Loader { width: parent.width; sourceComponent: coverView }
            Item { width: 1; height: MyScale.u(50) }
            Loader { width: parent.width; sourceComponent: inputs }
        }
    }
    rowBuilder: Component {
        MyPageContent {
            Loader { width: parent.width; sourceComponent: coverView }
            Item { width: 1; height: MyScale.u(50) }
            Loader { width: parent.width; sourceComponent: inputs }
        }
    }
    rowSecondaryBuilder: Component {
        Column {
            Item { width: 1; height: MyScale.u(50) }
            Loader { width: parent.width; sourceComponent: button }
            Item { width: 1; height: MyScale.u(50) }
        }
    }
}
