import QtQuick
import Quillon
import Wavenest.Shell

// "导入多个Bili歌曲": one row per id (the row being loaded marked; a tap on a loaded
// video opens its parts), then " 返回 ", the pause-and-resume button and " 导入 ".
// Wide: the list on the right, the buttons at the foot of the left half.
Item {
    id: root
    // a BiliBatchSheet
    property QtObject sheet: null
    readonly property bool wide: !MyLayout.isColumn // the window's layout: a bottom sheet stacks its parts

    ListView {
        id: list
        objectName: "batchList"
        x: root.wide ? root.width / 2 : 0
        width: root.wide ? root.width / 2 : root.width
        height: root.wide ? root.height : root.height - buttons.height
        clip: true
        model: root.sheet ? root.sheet.rows : null
        delegate: Item {
            id: row
            required property int index
            required property string title
            required property string pages
            required property string tag
            required property bool loaded
            required property bool hasParts
            width: list.width
            height: MyScale.u(150)
            objectName: "batchRow_" + index
            MyDecoration {
                anchors.fill: parent
                visible: root.sheet && row.index === root.sheet.currentIndex
                decoration: { MyScale.factor; return MyThemeStore.theme.listItemDecoration(true) }
            }
            // a loaded video's parts are chosen in their own sheet
            MouseArea {
                anchors.fill: parent
                enabled: row.hasParts
                cursorShape: row.hasParts ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: root.sheet.tapRow(row.index)
            }
            MyTextCross {
                id: position
                anchors { left: parent.left; leftMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                width: MyScale.u(80)
                text: String(row.index + 1)
            }
            Column {
                anchors { left: position.right; right: trail.left; rightMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                spacing: MyScale.u(8)
                MyTextMain { width: parent.width; text: row.title; elide: Text.ElideRight }
                MyTextCross { width: parent.width; text: row.pages; elide: Text.ElideRight }
            }
            Row {
                id: trail
                anchors { right: parent.right; rightMargin: MyScale.u(30); verticalCenter: parent.verticalCenter }
                spacing: MyScale.u(16)
                MyTag {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.tag !== ""
                    leadSvg: "music"
                    text: row.tag
                }
                MySvg {
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.loaded ? "pointRight" : "rotate"
                    size: MyScale.u(50)
                }
            }
        }
        Connections {
            target: root.sheet
            function onScrollTo(index) { if (index >= 0 && index < list.count) list.positionViewAtIndex(index, ListView.Contain) }
        }
        MyTextCross {
            anchors.centerIn: parent
            visible: list.count === 0
            text: "『空空如也』"
        }
    }

    Row {
        id: buttons
        x: root.wide ? (root.width / 2 - width) / 2 : (root.width - width) / 2
        y: root.height - height
        height: MyScale.u(150)
        spacing: MyScale.u(40)
        MyBtn {
            objectName: "batchBack"
            anchors.verticalCenter: parent.verticalCenter
            text: " 返回 "
            tapAction: root.sheet && !root.sheet.loading ? () => root.sheet.backTap() : null
        }
        MyBtn {
            objectName: "batchPause"
            anchors.verticalCenter: parent.verticalCenter
            text: root.sheet ? root.sheet.pauseText : ""
            tapAction: () => root.sheet.pauseTap()
        }
        MyBtn {
            objectName: "batchImport"
            anchors.verticalCenter: parent.verticalCenter
            selected: true
            text: " 导入 "
            tapAction: root.sheet && !root.sheet.loading ? () => root.sheet.importTap() : null
        }
    }
}
