import QtQuick
import Quillon

// The "排序" sheet's rows: the direction switch and one row per key, the chosen key
// ticked. "确定" is the sheet's own button.
Flickable {
    id: root
    property QtObject sheet: null
    contentHeight: col.height
    clip: true
    boundsBehavior: Flickable.DragAndOvershootBounds

    Column {
        id: col
        x: MyScale.u(50)
        width: root.width - 2 * MyScale.u(50)
        MySettingRow {
            objectName: "sortDesc"
            width: parent.width
            row: ({ title: "倒序", infoCross: "", leaderSvgName: "sort_desc", leaderSvgImg: "",
                    trailing: MySettingTrailing.Switch, trailingText: "",
                    switchValue: root.sheet ? root.sheet.desc : false,
                    isTrailingInTitle: false, isEnable: true })
            onTapped: root.sheet.toggleDesc()
        }
        Repeater {
            model: root.sheet ? root.sheet.rows : []
            MySettingRow {
                required property var modelData
                objectName: "sortKey_" + modelData.key
                width: col.width
                row: ({ title: modelData.title, infoCross: modelData.subtitle, leaderSvgName: modelData.icon,
                        leaderSvgImg: "", trailing: root.sheet && root.sheet.key === modelData.key
                                                    ? MySettingTrailing.Text : MySettingTrailing.None,
                        trailingText: "✓", switchValue: false, isTrailingInTitle: false, isEnable: true })
                selected: root.sheet ? root.sheet.key === modelData.key : false
                onTapped: root.sheet.choose(modelData.key)
            }
        }
    }
}
