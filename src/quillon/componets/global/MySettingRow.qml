import QtQuick
import Quillon

// One setting row, at least 200 units high: leading tile (icon by palette, or picture),
// title (secondary when disabled) with its explanation, and the trailing switch, value
// or arrow. `row` is a MySettingListItemData_c.
Item {
    id: root

    property var row: ({ title: "", infoCross: "", leaderSvgName: "", leaderSvgImg: "",
        trailing: MySettingTrailing.None, trailingText: "", switchValue: false,
        isTrailingInTitle: false, isEnable: true })
    property int rowIndex: 0
    property bool isInContent: false
    property bool selected: false
    signal tapped()

    readonly property bool hasLead: row.leaderSvgName !== "" || row.leaderSvgImg !== ""
    readonly property real tile: MyScale.u(120)

    implicitWidth: MyScale.u(900)
    implicitHeight: Math.max(MyScale.u(200), body.implicitHeight + 2 * MyScale.u(30))

    // the highlight of a selected row: a panel and the accent bar
    Rectangle {
        visible: root.selected
        anchors.fill: parent
        radius: MyScale.r(30)
        color: root.isInContent ? MyThemeStore.theme.bgColor : MyThemeStore.theme.tagColor
        Rectangle {
            x: MyScale.u(15)
            anchors.verticalCenter: parent.verticalCenter
            width: MyScale.u(16)
            height: MyScale.u(100)
            radius: MyScale.r(10)
            color: MyKit.accentChipColor
        }
    }

    Item {
        id: line
        anchors.fill: parent
        anchors.leftMargin: root.selected ? MyScale.u(15 + 16 + 30) : 0
        anchors.rightMargin: root.selected ? MyScale.u(15) : 0

        Rectangle {
            id: lead
            visible: root.hasLead
            width: root.hasLead ? root.tile : 0
            height: root.tile
            anchors.verticalCenter: parent.verticalCenter
            radius: MyScale.r(30)
            color: root.row.leaderSvgName !== ""
                ? Qt.alpha(MySettingRules.leadingColor(root.rowIndex), 0.1)
                : root.isInContent ? MyThemeStore.theme.contentDecoration.contentListInnerColor
                                   : MyThemeStore.theme.contentDecoration.contentListColor
            MySvg {
                visible: root.row.leaderSvgName !== ""
                anchors.centerIn: parent
                name: root.row.leaderSvgName
                size: root.tile * 7 / 12
                color: MySettingRules.leadingColor(root.rowIndex)
            }
            MySvgImage {
                visible: root.row.leaderSvgName === "" && root.row.leaderSvgImg !== ""
                anchors.centerIn: parent
                name: root.row.leaderSvgImg
                size: root.tile * 5 / 8
                nightDimming: false
            }
        }

        Column {
            id: body
            x: lead.width + (root.hasLead ? MyScale.u(30) : 0)
            width: parent.width - x - (root.row.isTrailingInTitle ? 0 : end.width + MyScale.u(30))
            anchors.verticalCenter: parent.verticalCenter
            spacing: MyScale.u(10)
            Item {
                width: parent.width
                height: Math.max(title.implicitHeight, root.row.isTrailingInTitle ? titleEnd.height : 0)
                MyTextMain {
                    id: title
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (root.row.isTrailingInTitle ? titleEnd.width + MyScale.u(30) : 0)
                    text: root.row.title
                    maximumLineCount: root.row.isEnable ? 3 : 1
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    color: root.row.isEnable ? MyThemeStore.theme.textMainColor : MyThemeStore.theme.textCrossColor
                }
                MySettingTrailingView {
                    id: titleEnd
                    visible: root.row.isTrailingInTitle
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    row: root.row
                    onSwitched: root.tapped()
                }
            }
            MyTextCross {
                visible: root.row.infoCross !== ""
                width: parent.width
                text: root.row.infoCross
                wrapMode: Text.Wrap
            }
        }

        MySettingTrailingView {
            id: end
            visible: !root.row.isTrailingInTitle
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            row: root.row
            onSwitched: root.tapped()
        }
    }

    MyGestureDetector {
        anchors.fill: parent
        z: -1
        // a row without a tap of its own acts only through its switch
        onTapped: if (root.row.isRowTap !== false) root.tapped()
    }
}
