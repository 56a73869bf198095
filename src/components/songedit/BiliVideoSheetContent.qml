import QtQuick
import Quillon
import Wavenest.Shell

// One video sheet of the favourites and uploader imports: the folder's header (when
// there is one), the videos with their ticks and " 导入 ". Narrower than high: one
// column; otherwise the header and the button on the left, the list on the right.
Item {
    id: root
    // a BiliVideoSheetView
    property QtObject sheet: null
    readonly property bool wide: !MyLayout.isColumn // the window's layout: a bottom sheet stacks its parts
    readonly property bool header: root.sheet !== null && root.sheet.hasHeader

    Column {
        id: head
        visible: root.header
        x: MyScale.u(30)
        width: (root.wide ? root.width / 2 : root.width) - 2 * MyScale.u(30)
        height: root.header ? MyScale.u(200) : 0
        spacing: MyScale.u(12)
        topPadding: MyScale.u(20)
        MyTextMain {
            width: parent.width
            text: root.sheet ? root.sheet.headerTitle : ""
            rFontSize: 45
            elide: Text.ElideRight
        }
        MyTextCross {
            width: parent.width
            visible: text !== ""
            text: root.sheet ? root.sheet.headerIntro : ""
            elide: Text.ElideRight
        }
        PlaylistTag { tag: PlaylistTags.buildSongNumTag(root.sheet ? root.sheet.headerCount : 0) }
    }

    ListView {
        id: list
        objectName: "videoSheetList"
        x: root.wide ? root.width / 2 : 0
        y: root.wide ? 0 : head.height
        width: root.wide ? root.width / 2 : root.width
        height: root.wide ? root.height : root.height - head.height - importBtn.height
        clip: true
        model: root.sheet ? root.sheet.model : null
        delegate: Item {
            id: row
            required property int index
            required property string title
            required property string second
            required property string duration
            required property bool ticked
            width: list.width
            height: MyScale.u(150)
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.sheet.toggle(row.index)
            }
            MySwitchBool {
                id: tick
                anchors { left: parent.left; leftMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                width: MyScale.u(140)
                height: MyScale.u(75)
                value: row.ticked
                tapAction: () => root.sheet.toggle(row.index)
            }
            MyTextCross {
                id: lead
                anchors { left: tick.right; leftMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                width: MyScale.u(100)
                text: String(row.index + 1) + (root.sheet ? root.sheet.leadSuffix : "")
            }
            Column {
                anchors { left: lead.right; right: dur.left; rightMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                spacing: MyScale.u(8)
                MyTextMain { width: parent.width; text: row.title; elide: Text.ElideRight }
                MyTextCross { width: parent.width; text: row.second; elide: Text.ElideRight }
            }
            MyTextCross {
                id: dur
                anchors { right: parent.right; rightMargin: MyScale.u(30); verticalCenter: parent.verticalCenter }
                text: row.duration
            }
        }
        MyTextCross {
            anchors.centerIn: parent
            visible: list.count === 0
            text: root.sheet && root.sheet.loading ? "正在加载..." : "『空空如也』"
        }
    }

    MyFullBtn {
        id: importBtn
        objectName: "videoSheetImport"
        x: 0
        y: root.height - height
        width: root.wide ? root.width / 2 : root.width
        text: " 导入 "
        tapAction: () => root.sheet.importTap()
    }
}
