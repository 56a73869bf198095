import QtQuick
import Quillon
import Wavenest.Shell

// "选择本地歌曲": the search, the information switch, the count of chosen songs with
// select all, the local songs (the chosen ones marked) and "确定". Narrower than high:
// one column; otherwise the controls on the left and the list on the right.
Item {
    id: root
    // a LocalSongPicker
    property QtObject picker: null
    readonly property bool wide: !MyLayout.isColumn // the window's layout: a bottom sheet stacks its parts

    MyTextBox { id: searchBox }

    MouseArea {
        anchors.fill: parent
        z: -1
        onClicked: root.forceActiveFocus()
    }

    Column {
        id: lead
        x: 0
        width: root.wide ? root.width / 2 : root.width
        MyInput {
            id: searchInput
            objectName: "pickerSearch"
            width: parent.width
            textObj: searchBox
            labelText: "请输入搜索内容"
            onSubmitted: t => { root.forceActiveFocus(); root.picker.search(t) }
            rightBtn: Component {
                MyBtn {
                    objectName: "pickerSearchBtn"
                    text: "搜索"
                    tapAction: () => { root.forceActiveFocus(); root.picker.search(searchBox.value) }
                }
            }
        }
        MySettingContentBlock {
            visible: root.picker && (root.picker.enableCheckLoadInfo || root.picker.multiple)
            width: parent.width
            Column {
                width: parent ? parent.width : 0
                Item {
                    visible: root.picker && root.picker.enableCheckLoadInfo
                    width: parent.width
                    height: visible ? MyScale.u(150) : 0
                    MouseArea { anchors.fill: parent; onClicked: root.picker.loadInfo = !root.picker.loadInfo }
                    MyTextMain {
                        anchors { left: parent.left; right: infoSwitch.left; verticalCenter: parent.verticalCenter }
                        elide: Text.ElideRight
                        text: "导入选择的歌曲信息到新歌曲"
                    }
                    MySwitchBool {
                        id: infoSwitch
                        objectName: "pickerLoadInfo"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        value: root.picker ? root.picker.loadInfo : false
                        tapAction: () => root.picker.loadInfo = !root.picker.loadInfo
                    }
                }
                Item {
                    visible: root.picker && root.picker.multiple
                    width: parent.width
                    height: visible ? MyScale.u(128) : 0
                    MyContentButton {
                        anchors { left: parent.left; right: allBtn.left; rightMargin: MyScale.u(30) }
                        blockHeight: MyScale.u(128)
                        MyTextMain {
                            objectName: "pickerCount"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.picker ? root.picker.countText : ""
                        }
                        MySvg {
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            name: "pointRight"
                            size: MyScale.u(50)
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.picker.showChosen()
                        }
                    }
                    MyBtn {
                        id: allBtn
                        objectName: "pickerAll"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        text: root.picker ? root.picker.allButtonText : ""
                        selected: root.picker ? root.picker.allButtonHighlighted : false
                        tapAction: () => root.picker.allTap()
                    }
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "pickerList"
        x: root.wide ? root.width / 2 : 0
        y: root.wide ? 0 : lead.height
        width: root.wide ? root.width / 2 : root.width
        height: root.wide ? root.height : root.height - lead.height - confirm.height
        clip: true
        cacheBuffer: 0
        model: root.picker ? root.picker.rows : null
        delegate: Item {
            id: row
            required property int index
            required property string name
            required property string artist
            required property bool chosen
            width: list.width
            height: MyScale.u(150)
            objectName: "pickerRow_" + index
            // a chosen row: a band inside the list's margins with the accent bar, as the
            // dropdowns mark their entry
            Rectangle {
                objectName: "pickerChosen_" + row.index
                anchors { fill: parent; leftMargin: MyScale.u(20); rightMargin: MyScale.u(20)
                          topMargin: MyScale.u(6); bottomMargin: MyScale.u(6) }
                visible: row.chosen
                radius: MyScale.r(40)
                color: MyThemeStore.theme.switchDecoration.dropdownSelectedColor
                Rectangle {
                    objectName: "pickerChosenBar"
                    x: MyScale.u(20)
                    anchors.verticalCenter: parent.verticalCenter
                    width: MyScale.u(16)
                    height: MyScale.u(80)
                    radius: MyScale.r(10)
                    color: MyKit.accentChipColor
                }
            }
            Column {
                anchors { left: parent.left; right: parent.right; leftMargin: MyScale.u(70); rightMargin: MyScale.u(40)
                          verticalCenter: parent.verticalCenter }
                spacing: MyScale.u(8)
                MyTextMain { width: parent.width; text: row.name; elide: Text.ElideRight }
                MyTextCross { width: parent.width; text: row.artist; elide: Text.ElideRight }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.picker.tap(row.index)
            }
        }
        MyTextCross {
            anchors.centerIn: parent
            visible: list.count === 0
            text: "『空空如也』"
        }
        Connections {
            target: root.picker
            function onScrollTo(row) { if (row >= 0 && row < list.count) list.positionViewAtIndex(row, ListView.Beginning) }
        }
        // the position button: the first chosen row, or the toast when nothing is chosen
        MyListKitBtn {
            objectName: "pickerPosition"
            anchors { right: parent.right; bottom: parent.bottom; margins: MyScale.u(30) }
            svgName: "dotCircle"
            onTapped: root.picker.position()
        }
    }

    MyFullBtn {
        id: confirm
        objectName: "pickerConfirm"
        x: 0
        y: root.wide ? lead.height : root.height - height
        width: root.wide ? root.width / 2 : root.width
        text: "确定"
        tapAction: () => root.picker.confirm()
    }
}
