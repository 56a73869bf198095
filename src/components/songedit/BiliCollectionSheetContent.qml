import QtQuick
import Quillon
import Wavenest.Shell

// "导入bili视频合集": the id input with its fetch button, the parts and the collection's
// videos (ticked), and " 导入 ". Narrower than high: one column; otherwise the input
// and the button on the left and the list on the right.
Item {
    id: root
    // a BiliCollectionSheet
    property QtObject sheet: null
    readonly property bool wide: !MyLayout.isColumn // the window's layout: a bottom sheet stacks its parts

    MouseArea {
        anchors.fill: parent
        z: -1
        onClicked: root.forceActiveFocus()
    }

    MyInput {
        id: input
        objectName: "collectionInput"
        width: root.wide ? root.width / 2 : root.width
        textObj: root.sheet ? root.sheet.input : null
        labelText: "请输入bili视频的AV号或BV号"
        hintText: "输入后点击右方按钮拉取列表"
        onSubmitted: { root.forceActiveFocus(); root.sheet.fetch() }
        rightBtn: Component {
            MyBtn {
                objectName: "collectionFetch"
                svgName: "download"
                tapAction: () => { root.forceActiveFocus(); root.sheet.fetch() }
            }
        }
    }

    ListView {
        id: list
        objectName: "collectionList"
        x: root.wide ? root.width / 2 : 0
        y: root.wide ? 0 : input.height
        width: root.wide ? root.width / 2 : root.width
        height: root.wide ? root.height : root.height - input.height - importBtn.height
        clip: true
        model: root.sheet ? root.sheet.rows : []
        delegate: Item {
            id: row
            required property var modelData
            required property int index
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
                value: row.modelData.ticked
                tapAction: () => root.sheet.toggle(row.index)
            }
            MyTextMain {
                id: lead
                anchors { left: tick.right; leftMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                width: MyScale.u(100)
                text: row.modelData.pLabel
            }
            Column {
                anchors { left: lead.right; right: dur.left; rightMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                spacing: MyScale.u(8)
                MyTextMain { width: parent.width; text: row.modelData.title; elide: Text.ElideRight }
                MyTextCross { width: parent.width; text: row.modelData.bvid; elide: Text.ElideRight }
            }
            MyTextCross {
                id: dur
                anchors { right: parent.right; rightMargin: MyScale.u(30); verticalCenter: parent.verticalCenter }
                text: row.modelData.duration
            }
        }
        Column {
            anchors.centerIn: parent
            visible: list.count === 0
            spacing: MyScale.u(30)
            MyTextCross { anchors.horizontalCenter: parent.horizontalCenter; text: root.sheet && root.sheet.loading ? "正在加载..." : "『空空如也』" }
        }
    }

    MyFullBtn {
        id: importBtn
        objectName: "collectionImport"
        x: 0
        y: root.wide ? root.height - height : root.height - height
        width: root.wide ? root.width / 2 : root.width
        text: " 导入 "
        tapAction: () => root.sheet.importTap()
    }
}
