import QtQuick
import Quillon
import Wavenest.Shell

// The band editor: a band's gain in steps of 1 and 0.1 dB, three set values, or a
// typed value (a tap on the value); "确定" gives it to the band.
Column {
    id: root

    property WvnEqGainEditor sheet: null
    // the widest line (" 置-10 ", " 置零 ", " 置 10 ": 16 characters, half a height each) fits the sheet
    readonly property real btnSize: Math.min(MyScale.u(MyBtnRules.defSize), Math.max(1, (width - 4 * MyScale.u(50)) / 8))

    spacing: MyScale.u(50)
    topPadding: MyScale.u(30)
    bottomPadding: MyScale.u(30)

    component Btn: MyBtn {
        size: root.btnSize
        shadow: true
    }
    component Line: Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: MyScale.u(50)
    }

    Line {
        Btn { anchors.verticalCenter: parent.verticalCenter; text: "-1 db"; tapAction: () => root.sheet.step(-1) }
        MyDecoration {
            objectName: "eqGainValue"
            anchors.verticalCenter: parent.verticalCenter
            width: valueText.implicitWidth + MyScale.u(80)
            height: valueText.implicitHeight + MyScale.u(40)
            decoration: { MyThemeStore.theme; MyScale.factor; return MyKit.contentBlockDecoration() }
            MyTextMain {
                id: valueText
                anchors.centerIn: parent
                text: root.sheet ? root.sheet.valueText : ""
            }
            TapHandler { onTapped: root.sheet.typeValue() }
        }
        Btn { anchors.verticalCenter: parent.verticalCenter; text: "+1 db"; tapAction: () => root.sheet.step(1) }
    }
    Line {
        Btn { text: "-0.1 db"; tapAction: () => root.sheet.step(-0.1) }
        Btn { text: "+0.1 db"; tapAction: () => root.sheet.step(0.1) }
    }
    Line {
        Btn { text: " 置-10 "; tapAction: () => root.sheet.setTo(-10) }
        Btn { text: " 置零 "; tapAction: () => root.sheet.setTo(0) }
        Btn { text: " 置 10 "; tapAction: () => root.sheet.setTo(10) }
    }
    Line {
        Btn { objectName: "eqGainCancel"; text: " 取消 "; tapAction: () => root.sheet.cancel() }
        Btn { objectName: "eqGainConfirm"; text: " 确定 "; tapAction: () => root.sheet.confirm() }
    }
}
