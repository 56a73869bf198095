import QtQuick
import Quillon

// One grid cell: the square picture with its button box (actions, item menu,
// check) at the top right, then the info and the tag, on the theme's grid
// decoration. A tap on the info checks whenever edit mode is open.
Item {
    id: root

    required property MyListBaseStore store
    required property var row
    required property int rowIndex
    property Component itemLeading: null
    property Component itemInfo: null
    property Component itemTag: null
    property Component itemActions: null
    property bool isAnimated: true

    readonly property bool selected: row ? row.selected === true : false
    readonly property bool checked: row ? row.checked === true : false
    readonly property bool showCheck: store.isEdit && store.enableCheck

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
                active: !root.store.hideItemLeading
                sourceComponent: root.itemLeading
                onLoaded: { item.row = Qt.binding(() => root.row); item.rowIndex = Qt.binding(() => root.rowIndex) }
            }
            MouseArea {
                anchors.fill: parent
                enabled: root.store.leadingReacts
                cursorShape: Qt.PointingHandCursor
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: (m) => m.button === Qt.RightButton ? root.store.openItemMenu(root.rowIndex) : root.store.tapItem(root.rowIndex)
                onPressAndHold: root.store.longPressItem(root.rowIndex)
            }
            Item {
                id: btnBox
                readonly property bool shown: actions.item !== null || root.store.hasItemMenu || root.showCheck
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
                        visible: root.store.hasItemMenu
                        svgName: "menu"
                        shadow: false
                        active: root.store.itemMenuEnabled
                        onTapped: root.store.openItemMenu(root.rowIndex)
                    }
                    MyListKitBtn {
                        objectName: "checkBtn"
                        visible: root.showCheck
                        svgName: root.checked ? "checkRect_l" : "checkRect_d"
                        shadow: false
                        color: root.checked ? MyThemeStore.theme.accentColor : null
                        onTapped: root.store.tapCheck(root.rowIndex)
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
                onClicked: (m) => m.button === Qt.RightButton ? root.store.openItemMenu(root.rowIndex) : root.store.tapItem(root.rowIndex, true)
                onPressAndHold: root.store.longPressItem(root.rowIndex)
            }
        }
        Loader {
            id: tagLoader
            sourceComponent: root.itemTag
            onLoaded: { item.row = Qt.binding(() => root.row); item.rowIndex = Qt.binding(() => root.rowIndex) }
        }
    }
}
