import QtQuick
import Quillon

// One row of a list body: leading picture, info, tag, actions, the item-menu
// button, the check button and the room for the drag handle, on the theme's list
// decoration (selected or normal). `row` is the delegate's model (its roles),
// `rowIndex` its index; the list's hook Components get both.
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
    readonly property bool editing: ctl.isEdit
    readonly property real gap: MyScale.u(10)

    implicitHeight: ctl.isFixedSize ? MyScale.u(MyListSizes.listItemHeight)
                                      : line.implicitHeight + MyScale.u(selected ? 20 : 40) + 2 * gap

    MyDecoration {
        id: box
        anchors.fill: parent
        anchors.topMargin: root.gap
        anchors.bottomMargin: root.gap
        decoration: { MyScale.factor; return MyThemeStore.theme.listItemDecoration(root.selected) }
    }

    Row {
        id: line
        anchors.fill: box
        anchors.leftMargin: root.selected ? MyScale.u(20) : 0
        anchors.topMargin: root.ctl.isFixedSize || root.selected ? root.gap : 2 * root.gap
        anchors.bottomMargin: anchors.topMargin
        spacing: MyScale.u(20)
        Behavior on anchors.leftMargin { enabled: root.isAnimated; NumberAnimation { duration: 200 } }

        Item {
            id: leading
            visible: root.itemLeading !== null
            width: visible ? height : 0
            height: line.height
            Loader {
                anchors.centerIn: parent
                width: MyScale.u(MyListSizes.listLeadingSize)
                height: width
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
        }
        Item {
            id: info
            width: line.width - x - tail.width - (tail.visible ? line.spacing : 0)
            height: line.height
            Loader {
                id: infoLoader
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.itemInfo
                onLoaded: { item.row = Qt.binding(() => root.row); item.rowIndex = Qt.binding(() => root.rowIndex) }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: (m) => m.button === Qt.RightButton ? root.ctl.openItemMenu(root.rowIndex) : root.ctl.tapItem(root.rowIndex)
                onPressAndHold: root.ctl.longPressItem(root.rowIndex)
            }
        }
        Row {
            id: tail
            // by what it holds, never by its width: a hidden row's children count as
            // hidden, so a tail hidden while empty would stay hidden (rows made in edit mode)
            visible: root.itemTag !== null || root.itemActions !== null || root.ctl.hasItemMenu
                     || (root.editing && (root.ctl.enableCheck || root.ctl.enableDrop))
            height: line.height
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.itemTag
                onLoaded: { item.row = Qt.binding(() => root.row); item.rowIndex = Qt.binding(() => root.rowIndex) }
            }
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.itemActions
                onLoaded: { item.row = Qt.binding(() => root.row); item.rowIndex = Qt.binding(() => root.rowIndex) }
            }
            MyListKitBtn {
                objectName: "itemMenuBtn"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.ctl.hasItemMenu
                width: visible ? implicitWidth + MyScale.u(10) : 0
                svgName: "menu"
                shadow: false
                active: root.ctl.itemMenuEnabled
                onTapped: root.ctl.openItemMenu(root.rowIndex)
            }
            // edit mode only: made when it opens, not with every row
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                active: root.editing && root.ctl.enableCheck
                sourceComponent: MyListKitBtn {
                    objectName: "checkBtn"
                    width: implicitWidth + MyScale.u(10)
                    svgName: root.checked ? "checkRect_l" : "checkRect_d"
                    shadow: false
                    color: root.checked ? MyThemeStore.theme.accentColor : null
                    onTapped: root.ctl.tapCheck(root.rowIndex)
                }
            }
            Item {
                // the drag handle is drawn over this room by the list
                visible: root.editing && root.ctl.enableDrop
                width: visible ? MyScale.u(92) : 0
                height: 1
            }
        }
    }
}
