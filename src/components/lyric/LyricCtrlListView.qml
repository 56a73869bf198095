import QtQuick
import Quillon
import Wavenest.Shell

// A list of cloud lyrics (WvnLyricCtrlList): each row the lyric's name and, when it
// has one, its artist; the empty view says why it is empty and may offer "添加歌词".
MyList {
    id: root
    property WvnLyricCtrlList lyrics: null

    store: lyrics ? lyrics.list : null
    itemInfo: Component {
        Column {
            id: info
            property var row
            property int rowIndex
            leftPadding: MyScale.u(25)
            spacing: MyScale.u(10)
            MyTextMain {
                width: info.width - info.leftPadding
                text: info.row ? info.row.name : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.weight: Font.Normal
            }
            MyTextCross {
                visible: text !== ""
                width: info.width - info.leftPadding
                text: info.row ? info.row.artist : ""
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    empty: Component {
        Item {
            width: parent ? parent.width : 0
            height: root.lyrics && root.lyrics.signedOut ? MyScale.u(400) : MyScale.u(600)
            Column {
                anchors.centerIn: parent
                spacing: MyScale.u(80)
                MyTextCross {
                    objectName: "lyricsEmptyText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.lyrics ? root.lyrics.emptyText : ""
                }
                MyBtn {
                    objectName: "lyricsEmptyAdd"
                    visible: root.lyrics !== null && root.lyrics.emptyAdd
                    anchors.horizontalCenter: parent.horizontalCenter
                    svgName: "addtion"
                    text: "添加歌词"
                    shadow: true
                    tapAction: () => root.lyrics.tapEmptyAdd()
                }
            }
        }
    }
}
