import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The lyric picker's content: tabs, the search line, the "已选" panel, the list of
// the shown tab and "确定".
Item {
    id: root

    property WvnLyricPicker picker: null

    component Side: Column {
        spacing: MyScale.u(30)
        Row {
            x: MyScale.u(30)
            spacing: MyScale.u(20)
            Repeater {
                model: ["我的", "搜索"]
                MyBtn {
                    required property string modelData
                    required property int index
                    text: modelData
                    selected: root.picker !== null && root.picker.showType === index
                    tapAction: () => root.picker.showType = index
                }
            }
        }
        MyInput {
            id: input
            width: parent.width
            margin: [30, 0, 30, 0]
            hintText: "搜索歌词"
            textObj: MyTextBox { value: root.picker ? root.picker.searchStr : "" }
            onChanged: text => { if (root.picker && root.picker.searchStr !== text) root.picker.searchStr = text }
            onSubmitted: { input.focus = false; root.picker.loadSearch() }
            rightBtn: Component {
                MyBtn {
                    text: "搜索"
                    tapAction: () => { input.focus = false; root.picker.loadSearch() }
                }
            }
        }
        MyDecoration {
            x: MyScale.u(30)
            width: parent.width - MyScale.u(60)
            height: panel.height + MyScale.u(60)
            decoration: { MyThemeStore.theme; MyScale.factor; return MyKit.contentBlockDecoration() }
            Column {
                id: panel
                x: MyScale.u(30)
                y: MyScale.u(30)
                width: parent.width - MyScale.u(60)
                spacing: MyScale.u(20)
                MyTextMain { text: "已选"; rFontSize: 46 }
                MyTextCross { width: parent.width; text: root.picker ? root.picker.panelText : "" }
                MyBtn {
                    visible: root.picker !== null && root.picker.panelButton !== 0
                    isInContentBlock: true
                    svgName: root.picker && root.picker.panelButton === 1 ? "right" : "cancel"
                    text: root.picker && root.picker.panelButton === 1 ? "启用歌词" : "禁用歌词"
                    tapAction: () => root.picker.panelButton === 1 ? root.picker.enableLyric() : root.picker.disableLyric()
                }
                Row {
                    visible: root.picker !== null && root.picker.hasMenuRow
                    spacing: MyScale.u(20)
                    // the choices Disable and Remove behind a menu button; no current value
                    MyDropdownButton {
                        id: menu
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: MyScale.u(120)
                        implicitHeight: MyScale.u(120)
                        popup.width: Math.min(Math.trunc((root.Window.window ? root.Window.window.width : 0) * 4 / 5),
                                              MyScale.u(1000))
                        values: ["disable", "remove"]
                        toName: v => v === "disable" ? "禁用歌词" : "取消已选歌词"
                        value: null
                        background: Item {}
                        contentItem: Item {}
                        indicator: MySvg {
                            anchors.centerIn: parent
                            name: "list"
                            size: MyScale.u(72)
                            color: MyThemeStore.theme.iconColor
                        }
                        onChanged: v => v === "disable" ? root.picker.disableLyric() : root.picker.removeChoice()
                    }
                    MyBtn {
                        anchors.verticalCenter: parent.verticalCenter
                        isInContentBlock: true
                        text: root.picker ? root.picker.offsetButtonText : ""
                        asyncTap: root.picker ? root.picker.offsetTap : null
                    }
                }
            }
        }
    }
    component Results: Item {
        ListView {
            id: results
            anchors.fill: parent
            clip: true
            model: root.picker ? root.picker.items : []
            delegate: Item {
                required property var modelData
                required property int index
                width: results.width
                height: MyScale.u(150)
                MyDecoration {
                    anchors.fill: parent
                    anchors.margins: MyScale.u(10)
                    decoration: { MyThemeStore.theme; return MyThemeStore.theme.listItemDecoration(modelData.selected) }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        x: MyScale.u(40)
                        width: parent.width - MyScale.u(80)
                        MyTextMain { width: parent.width; rFontSize: 44; text: modelData.name }
                        MyTextCross { width: parent.width; rFontSize: 36; text: modelData.artist }
                    }
                }
                MyGestureDetector { anchors.fill: parent; onTapped: root.picker.tapItem(index) }
            }
        }
        MyTextCross {
            anchors.centerIn: parent
            visible: results.count === 0
            text: root.picker ? root.picker.emptyText : ""
        }
    }
    component Confirm: MyFullBtn {
        text: "确定"
        asyncTap: root.picker ? root.picker.confirmTap : null
    }

    MyAdaptiveVHLayout {
        anchors.fill: parent
        columnBody: Column {
            Side { width: parent.width }
            Results { width: parent.width; height: parent.height - y - confirmC.height - MyScale.u(30) }
            Confirm { id: confirmC; width: parent.width }
        }
        rowBody: Item {
            Flickable {
                anchors.top: parent.top
                anchors.bottom: confirmR.top
                width: parent.width
                contentHeight: side.height
                clip: true
                Side { id: side; width: parent.width }
            }
            Confirm { id: confirmR; width: parent.width; anchors.bottom: parent.bottom; anchors.bottomMargin: MyScale.u(30) }
        }
        rowSBody: Results {}
    }
}
