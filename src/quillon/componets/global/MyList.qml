import QtQuick
import Quillon

// An editable list: the top bar (scroll to top, jump to current, count chip, the
// page's middle part, the edit-keyed controls, the menu), the list body and, in
// edit mode with a save control, the bottom bar. Which controls show, their texts
// and what they do are the controller's.
Item {
    id: root

    property MyListBaseStore store: null
    // the controller, or an empty one until it is given
    readonly property MyListBaseStore ctl: store ? store : MyListDefaults.none
    property alias header: base.header
    property alias empty: base.empty
    property alias itemLeading: base.itemLeading
    property alias itemInfo: base.itemInfo
    property alias itemTag: base.itemTag
    property alias itemActions: base.itemActions
    property alias shrinkWrap: base.shrinkWrap
    property alias padding: base.padding
    property alias body: base
    // the page's part of the top bar (a folder path, say)
    property Component controlContent: null

    readonly property bool animated: MyThemeStore.theme !== null

    component Control: MyListKitBtn {
        required property var modelData
        objectName: "ctrl_" + modelData.name
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        svgName: modelData.icon || ""
        svgImg: modelData.picture || ""
        text: modelData.text || ""
        selected: modelData.selected === true
        busy: modelData.busy === true
        active: modelData.enabled === true
        onTapped: root.ctl.tapControl(modelData.name)
    }

    Column {
        anchors.fill: parent

        Item {
            id: topBar
            width: parent.width
            height: MyScale.u(140)
            Row {
                anchors.fill: parent
                anchors.leftMargin: MyScale.u(30)
                anchors.rightMargin: MyScale.u(30)
                spacing: MyScale.u(10)
                Item {
                    id: block
                    width: blockRow.width + MyScale.u(20)
                    height: parent.height - MyScale.u(30)
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        anchors.fill: parent
                        radius: MyScale.r(20)
                        color: Qt.rgba(0x25 / 255, 0xC6 / 255, 0xDA / 255, 0.1)
                    }
                    Row {
                        id: blockRow
                        anchors.centerIn: parent
                        MyListKitBtn {
                            objectName: "ctrl_scrollTop"
                            svgName: "doubleUp"
                            color: Qt.rgba(0x25 / 255, 0xC6 / 255, 0xDA / 255, 1)
                            onTapped: root.ctl.tapControl("scrollTop")
                        }
                        MyListKitBtn {
                            objectName: "ctrl_position"
                            visible: root.ctl.hasPosition
                            svgName: "dotCircle"
                            color: Qt.rgba(0x25 / 255, 0xC6 / 255, 0xDA / 255, 1)
                            onTapped: root.ctl.tapControl("position")
                        }
                    }
                }
                // the count chip
                Item {
                    width: chip.implicitWidth + MyScale.u(40)
                    height: parent.height
                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.width
                        height: chip.implicitHeight + MyScale.u(16)
                        radius: height / 2
                        color: MyThemeStore.theme.tagColor
                    }
                    Text {
                        id: chip
                        objectName: "countChip"
                        anchors.centerIn: parent
                        text: root.ctl.tipCountText
                        textFormat: Text.PlainText
                        color: MyThemeStore.theme.textMainColor
                        font.pixelSize: MyScale.u(36)
                    }
                }
                Loader {
                    width: Math.max(0, parent.width - x - controls.width - menuBtn.width - MyScale.u(18) - 2 * parent.spacing)
                    height: parent.height
                    sourceComponent: root.controlContent
                }
                Row {
                    id: controls
                    height: parent.height
                    spacing: MyScale.u(10)
                    Repeater {
                        model: root.ctl.topControls
                        Control {}
                    }
                }
                MyListKitBtn {
                    id: menuBtn
                    objectName: "ctrl_menu"
                    anchors.verticalCenter: parent.verticalCenter
                    svgName: "menu"
                    rotation: root.ctl.isEdit ? 90 : 0
                    Behavior on rotation { NumberAnimation { duration: MyListSizes.animationMs } }
                    onTapped: root.ctl.tapControl("menu")
                }
            }
        }

        MyListBase {
            id: base
            objectName: "listBase"
            width: parent.width
            height: parent.height - topBar.height - bottomBar.height
            store: root.ctl
        }

        Item {
            id: bottomBar
            width: parent.width
            height: root.ctl.bottomControls.length > 0 ? MyScale.u(180) : 0
            visible: height > 0
            Flickable {
                anchors.fill: parent
                contentWidth: bottomRow.width
                boundsBehavior: Flickable.DragAndOvershootBounds
                Row {
                    id: bottomRow
                    height: parent.height
                    leftPadding: MyScale.u(30)
                    spacing: MyScale.u(30)
                    Repeater {
                        model: root.ctl.bottomControls
                        Control {}
                    }
                }
            }
        }
    }
}
