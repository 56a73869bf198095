import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// "是否退出应用?" of the drawer: the clean-on-exit choice (the source store's, kept at
// once) and " 确定 ", which cleans by it and ends the program.
Popup {
    id: root

    parent: Overlay.overlay
    modal: true
    dim: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width * 0.9 : 0, MyScale.u(1400))
    padding: MyScale.u(50)
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape

    Overlay.modal: Rectangle { color: MyThemeStore.theme.barrierColor }
    background: MyDecoration {
        decoration: { MyThemeStore.theme; MyScale.factor; return MyKit.contentBlockDecoration() }
    }

    contentItem: Column {
        spacing: MyScale.u(40)
        MyTextInnerLine {
            width: parent.width
            textAlign: Text.AlignHCenter
            text: "是否退出应用?"
            rFontSize: 60
        }
        MySettingTitleContentBlock {
            width: parent.width
            title: "清理缓存"
            explain: MainDrawerState.cleanDepict
            MyAdaptSwitchText {
                width: parent.width
                values: MainDrawerState.cleanOptions.map(o => o.value)
                toName: v => MainDrawerState.cleanOptions.find(o => o.value === v).text
                value: MainDrawerState.cleanOption
                onChanged: v => MainDrawerState.setCleanOption(v)
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScale.u(50)
            MyBtn {
                text: " 取消 "
                shadow: true
                tapAction: () => root.close()
            }
            MyBtn {
                objectName: "exitConfirm"
                text: MainDrawerState.exitBusy ? " … " : " 确定 "
                selected: true
                shadow: true
                tapAction: MainDrawerState.exitBusy ? null : () => MainDrawerState.confirmExit()
            }
        }
    }
}
