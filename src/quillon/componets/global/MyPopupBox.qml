import QtQuick
import Quillon

// What the message slot shows, in a popup style: a toast (the text alone), a
// success message (a tick above the text) or the loading box (the accent panel with
// the turning dots, a live line and a stop button when given, then the title).
MyDecoration {
    id: root

    property int kind: MyPopup.Toast
    property string text
    property var popupStyle: MyPopup.slotStyle
    property string detail: ""
    property string stopText: ""

    signal stopPressed()

    width: column.implicitWidth + MyScale.u(80)
    height: column.implicitHeight + MyScale.u(root.kind === MyPopup.Toast ? 50 : 80)
    decoration: { MyScale.factor; return MyKit.popupBoxDecoration(root.popupStyle.boxColor) }

    Column {
        id: column
        anchors.centerIn: parent
        spacing: MyScale.u(20)

        MySvg {
            visible: root.kind === MyPopup.Success
            anchors.horizontalCenter: parent.horizontalCenter
            name: "done"
            size: MyScale.u(80)
            color: root.popupStyle.iconColor
        }
        Item {
            visible: root.kind === MyPopup.Loading
            anchors.horizontalCenter: parent.horizontalCenter
            width: MyScale.u(250)
            height: MyScale.u(280)
            MyDecoration {
                width: MyScale.u(250)
                height: MyScale.u(250)
                decoration: { MyScale.factor; return MyKit.loadingPanelDecoration() }
                MyLoadingDots {
                    anchors.centerIn: parent
                    kind: "three"
                    size: MyScale.u(200)
                    color: MyKit.onAccentColor
                }
            }
        }
        MyTextCross {
            visible: root.kind === MyPopup.Loading && root.detail !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.detail
            color: root.popupStyle.textColor
        }
        MyBtn {
            visible: root.kind === MyPopup.Loading && root.stopText !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.stopText
            shadow: true
            tapAction: () => root.stopPressed()
        }
        MyTextMain {
            visible: root.text !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.text
            rFontSize: root.popupStyle.fontSize
            color: root.popupStyle.textColor
            maximumLineCount: 2
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            width: Math.min(implicitWidth, MyScale.u(900))
        }
    }
}
