import QtQuick
import Quillon
import Wavenest.Shell

// "选择音乐云盘歌曲": the import switch, the count with select all, the search
// and the cloud list; "确定" below (narrow) or beside (wide).
Item {
    id: root
    property QtObject picker: null
    readonly property QtObject images: WvnImages
    readonly property bool wide: !MyLayout.isColumn // the window's layout: a bottom sheet stacks its parts

    MyTextBox { id: searchBox }

    Component {
        id: lead
        Column {
            width: parent ? parent.width : 0
            spacing: MyScale.u(30)
            MySettingContentBlock {
                visible: root.picker && (root.picker.enableCheckLoadInfo || root.picker.multiple)
                width: parent.width
                Column {
                    width: parent ? parent.width : 0
                    Item {
                        visible: root.picker && root.picker.enableCheckLoadInfo
                        width: parent.width
                        height: visible ? MyScale.u(150) : 0
                        MyTextMain {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "导入选择的歌曲信息到新歌曲"
                        }
                        MySwitchBool {
                            objectName: "pickerLoadInfo"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            value: root.picker ? root.picker.loadInfo : false
                            onChanged: v => root.picker.loadInfo = v
                        }
                    }
                    Item {
                        visible: root.picker && root.picker.multiple
                        width: parent.width
                        height: visible ? MyScale.u(128) : 0
                        Item {
                            objectName: "pickerCount"
                            anchors.verticalCenter: parent.verticalCenter
                            width: countRow.width
                            height: parent.height
                            Row {
                                id: countRow
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: MyScale.u(10)
                                MyTextMain {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: root.picker ? root.picker.countText : ""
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
                                onClicked: root.picker.showChosen()
                            }
                        }
                        MyBtn {
                            objectName: "pickerAll"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            text: root.picker ? root.picker.allText : ""
                            selected: root.picker && root.picker.allChosen
                            tapAction: () => root.picker.toggleAll()
                        }
                    }
                }
            }
            MyInput {
                objectName: "pickerSearch"
                width: parent.width
                textObj: searchBox
                hintText: "请输入搜索内容"
                onSubmitted: root.picker.search(searchBox.value)
                rightBtn: Component {
                    MyBtn {
                        text: "搜索"
                        tapAction: () => root.picker.search(searchBox.value)
                    }
                }
            }
        }
    }
    Component {
        id: list
        MusicCloudListView { cloud: root.picker ? root.picker.cloud : null }
    }
    Component {
        id: confirm
        MyFullBtn {
            objectName: "pickerConfirm"
            text: "确定"
            tapAction: () => root.picker.confirm()
        }
    }

    Column {
        visible: !root.wide
        anchors.fill: parent
        Loader { id: leadN; width: parent.width; sourceComponent: root.wide ? null : lead }
        Loader {
            width: parent.width
            height: parent.height - leadN.height - confirmN.height
            sourceComponent: root.wide ? null : list
        }
        Loader { id: confirmN; width: parent.width; sourceComponent: root.wide ? null : confirm }
    }
    Row {
        visible: root.wide
        anchors.fill: parent
        Column {
            width: parent.width / 2
            Loader { width: parent.width; sourceComponent: root.wide ? lead : null }
            Loader { width: parent.width; sourceComponent: root.wide ? confirm : null }
        }
        Loader {
            width: parent.width / 2
            height: parent.height
            sourceComponent: root.wide ? list : null
        }
    }
}
