import QtQuick
import Quillon

// One grid cell: the square picture with its button box (actions, item menu,
// check) at the top right, then the info and the tag, on the theme's grid
// decoration. A tap on the info checks whenever edit mode is open.
Item {
    id: root

    property MyListBaseStore store: null
    // the controller, or an empty one until it is given
    readonly property MyListBaseStore ctl: store ? store : MyListDefaults.none
    property var row: null
    property int rowIndex: -1
    property Component itemLeading: null
    property Component itemInfo: null
    property Component itemTag: null
    property Component itemActions: null
    property bool isAnimated: true

    readonly property bool selected: row ? row.selected === true : false
    readonly property bool checked: row ? row.checked === true : false
    readonly property bool showCheck: ctl.isEdit && ctl.enableCheck

    MyDecoration {
        anchors.fill: parent
        decoration: { MyScale.factor; return MyThemeStore.theme.gridItemDecoration(root.selected) }
    }

    Column {
        id: column
        anchors.fill: parent
        anchors.leftMargin: root.selected ? MyScale.u(30) : 0
        anchors.rightMargin: anchors.leftMargin
        anchors.topMargin: anchors.leftMargin
        anchors.bottomMargin: root.selected ? MyScale.u(15) : 0
        Behavior on anchors.leftMargin { enabled: root.isAnimated; NumberAnimation { duration: MyListSizes.animationMs } }

        Item {
            id: picture
            width: column.width
            height: Math.max(0, Math.min(column.width, column.height - infoBox.height - tagLoader.height))
            Loader {
                anchors.fill: parent
                active: !root.ctl.hideItemLeading
                sourceComponent: root.itemLeading
                onLoaded: { item.row = Qt.binding(() => root.row); item.rowIndex = Qt.binding(() => root.rowIndex) }
            }
            MouseArea {
                anchors.fill: parent
                enabled: root.ctl.leadingReacts
                cursorShape: Qt.PointingHandCursor
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: (m) => m.button === Qt.RightButton ? root.ctl.openItemMenu(root.rowIndex) : root.ctl.tapItem(root.rowIndex)
                onPressAndHold: root.ctl.longPressItem(root.rowIndex)
            }
            Item {
                id: btnBox
                readonly property bool shown: actions.item !== null || root.ctl.hasItemMenu || root.showCheck
                visible: shown
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: MyScale.u(30)
                width: btnRow.width + MyScale.u(40)
                height: btnRow.height + MyScale.u(20)
                Rectangle {
                    anchors.fill: parent
                    radius: MyScale.r(30)
                    color: MyThemeStore.theme.tagColor
                    opacity: 0.3
                }
                Row {
                    id: btnRow
                    anchors.centerIn: parent
                    Loader {
                        id: actions
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: root.itemActions
                        onLoaded: { item.row = Qt.binding(() => root.row); item.rowIndex = Qt.binding(() => root.rowIndex) }
                    }
                    MyListKitBtn {
                        visible: root.ctl.hasItemMenu
                        svgName: "menu"
                        shadow: false
                        active: root.ctl.itemMenuEnabled
                        onTapped: root.ctl.openItemMenu(root.rowIndex)
                    }
                    // edit mode only: made when it opens, not with every cell
                    Loader {
                        anchors.verticalCenter: parent.verticalCenter
                        active: root.showCheck
                        sourceComponent: MyListKitBtn {
                            objectName: "checkBtn"
                            svgName: root.checked ? "checkRect_l" : "checkRect_d"
                            shadow: false
                            color: root.checked ? MyThemeStore.theme.accentColor : null
                            onTapped: root.ctl.tapCheck(root.rowIndex)
                        }
                    }
                }
            }
        }
        Item {
            id: infoBox
            width: column.width
            height: infoLoader.item ? infoLoader.item.implicitHeight : 0
            Loader {
                id: infoLoader
                width: parent.width
                sourceComponent: root.itemInfo
                onLoaded: { item.row = Qt.binding(() => root.row); item.rowIndex = Qt.binding(() => root.rowIndex) }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: (m) => m.button === Qt.RightButton ? root.ctl.openItemMenu(root.rowIndex) : root.ctl.tapItem(root.rowIndex, true)
                onPressAndHold: root.ctl.longPressItem(root.rowIndex)
            }
        }
        Loader {
            id: tagLoader
            sourceComponent: root.itemTag
            onLoaded: { item.row = Qt.binding(() => root.row); item.rowIndex = Qt.binding(() => root.rowIndex) }
        }
    }
}
