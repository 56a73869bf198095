import QtQuick
import Quillon
import Wavenest.Shell

// "调整音量" and "调整播放速度": five buttons over the value; the value itself resets it.
Item {
    id: root
    property WvnScriptStepSheet sheet: null
    property bool isColumn: MyLayout.isColumn
    implicitHeight: MyScale.u(200)

    Row {
        anchors.centerIn: parent
        height: MyScale.u(200)
        spacing: MyScale.u(30)
        MyBtn { objectName: "stepBigDown"; anchors.verticalCenter: parent.verticalCenter; svgName: "subtract"; shadow: true; tapAction: () => root.sheet.step(-2) }
        MyBtn { objectName: "stepDown"; anchors.verticalCenter: parent.verticalCenter; svgName: "subtract_circle"; shadow: true; tapAction: () => root.sheet.step(-1) }
        MyBtn { objectName: "stepValue"; anchors.verticalCenter: parent.verticalCenter; text: root.sheet ? root.sheet.valueText : ""; tapAction: () => root.sheet.step(0) }
        MyBtn { objectName: "stepUp"; anchors.verticalCenter: parent.verticalCenter; svgName: "add_circle"; shadow: true; tapAction: () => root.sheet.step(1) }
        MyBtn { objectName: "stepBigUp"; anchors.verticalCenter: parent.verticalCenter; svgName: "addtion"; shadow: true; tapAction: () => root.sheet.step(2) }
    }
}
