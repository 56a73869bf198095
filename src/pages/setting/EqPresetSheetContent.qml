import QtQuick
import Quillon
import Wavenest.Shell

// "选择均衡器配置": the presets, each with its number of bands; a tap chooses one,
// the pen renames it.
Item {
    id: root

    property WvnEqPresetSheet sheet: null

    implicitHeight: MyScale.u(1200)

    MyList {
        objectName: "eqPresets"
        anchors.fill: parent
        store: root.sheet ? root.sheet.controller : MyListDefaults.none
        itemInfo: nameHook
        itemActions: editHook
    }
    Component {
        id: nameHook
        Row {
            id: info
            property var row
            property int rowIndex
            spacing: MyScale.u(20)
            leftPadding: MyScale.u(30)
            MyTextMain {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, info.width - info.leftPadding - tag.width - info.spacing)
                text: info.row ? info.row.name : ""
                maximumLineCount: 1
                elide: Text.ElideRight
                font.weight: Font.Normal
            }
            MyTag {
                id: tag
                anchors.verticalCenter: parent.verticalCenter
                text: info.row ? info.row.tag : ""
            }
        }
    }
    Component {
        id: editHook
        MyBtn {
            property var row
            property int rowIndex
            visible: root.sheet !== null && !root.sheet.controller.isEdit
            svgName: "edit"
            tapAction: () => root.sheet.rename(rowIndex)
        }
    }
}
