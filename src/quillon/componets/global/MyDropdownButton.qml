import QtQuick
import QtQuick.Controls
import Quillon

// A single choice over `values` (a null value reads "（默认）" after its name): a face
// 200 units high (rWidth units wide, else the full width) with the "select" icon, and
// a menu at most 700 units or 3/4 of the window high, below or above the face where it
// fits; the current entry carries the accent bar. `changed(v)` reports the chosen value.
ComboBox {
    id: root
    property var values: []
    property var value: null
    property var toName: v => String(v)
    property int rWidth: 0
    signal changed(var v)

    readonly property var entries: MySettingRules.dropdownEntries(values, values.map(v => root.toName(v)))
    readonly property int marked: MySettingRules.indexOf(values, value)

    implicitWidth: rWidth > 0 ? MyScale.u(rWidth) : MyScale.u(600)
    implicitHeight: MyScale.u(200)
    model: entries
    currentIndex: marked
    displayText: marked >= 0 ? entries[marked] : ""
    onActivated: i => root.changed(root.values[i])

    background: Rectangle {
        radius: MyScale.r(40)
        color: MyThemeStore.theme.switchDecoration.dropdownBtnColor
    }
    contentItem: MyTextMain {
        leftPadding: MyScale.u(40)
        rightPadding: MyScale.u(120)
        verticalAlignment: Text.AlignVCenter
        text: root.displayText
        rFontSize: 45
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    indicator: Item {
        x: root.width - width
        width: MyScale.u(120)
        height: root.height
        MySvg {
            anchors.centerIn: parent
            name: "select"
            size: MyScale.u(72)
            color: MyThemeStore.theme.iconColor
        }
    }
    delegate: Item {
        id: entry
        required property int index
        required property var modelData
        width: root.width
        height: MyScale.u(200)
        Rectangle {
            visible: entry.index === root.marked
            anchors.fill: parent
            radius: MyScale.r(40)
            color: MyThemeStore.theme.switchDecoration.dropdownSelectedColor
            Rectangle {
                x: MyScale.u(20)
                anchors.verticalCenter: parent.verticalCenter
                width: MyScale.u(16)
                height: MyScale.u(100)
                radius: MyScale.r(10)
                color: MyKit.accentChipColor
            }
        }
        MyTextMain {
            x: MyScale.u(60)
            width: parent.width - x - MyScale.u(30)
            anchors.verticalCenter: parent.verticalCenter
            text: entry.modelData
            rFontSize: 45
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        MyGestureDetector {
            anchors.fill: parent
            onTapped: { root.changed(root.values[entry.index]); root.popup.close() }
        }
    }
    // the menu opens beside its face, never over it, with whole entries
    popup: Popup {
        property var place: ({ y: root.height, height: 0 })
        y: place.y
        width: root.width
        height: place.height
        padding: 0
        // placed in the window's popup layer, where popups stand
        onAboutToShow: place = MySettingRules.dropdownMenuPlace(root.mapToItem(Overlay.overlay, 0, 0).y, root.height,
                                                                Overlay.overlay.height, root.entries.length * MyScale.u(200),
                                                                MyScale.u(200))
        background: Rectangle {
            radius: MyScale.r(40)
            color: MyThemeStore.theme.switchDecoration.dropdownMenuColor
        }
        contentItem: ListView {
            id: list
            objectName: "dropdownMenuList"
            clip: true
            model: root.popup.visible ? root.delegateModel : null
            // more entries than show: the bar says so
            ScrollBar.vertical: ScrollBar {
                policy: list.contentHeight > list.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
        }
    }
}
