import QtQuick
import Quillon

// Renders MyPopup over the whole window: the message slot (toast at the top,
// success and loading in the middle) and the shown snack bar. It lets every tap
// through to the page beneath, except on the snack bar and its button.
Item {
    id: layer

    anchors.fill: parent
    z: 10000

    MyPopupBox {
        id: box
        objectName: "popupSlot"
        visible: MyPopup.slot !== MyPopup.Empty
        kind: MyPopup.slot
        text: MyPopup.slotText
        popupStyle: MyPopup.slotStyle
        detail: MyPopup.loadingDetail
        stopText: MyPopup.loadingStopText
        onStopPressed: MyPopup.pressLoadingStop()
        anchors.horizontalCenter: parent.horizontalCenter
        readonly property real restY: MyPopup.slot === MyPopup.Toast ? MyScale.u(80) : (layer.height - height) / 2
        y: restY + (MyPopup.slotClosing ? -MyScale.u(40) : 0)
        opacity: MyPopup.slotClosing ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: MyPopup.slotStyle.animationMs } }
        Behavior on y { NumberAnimation { duration: MyPopup.slotStyle.animationMs; easing.type: Easing.OutCubic } }

        TapHandler { enabled: MyPopup.dismissOnTap; onTapped: MyPopup.tapSlot() }
    }

    MySnackBarView {
        id: snack
        objectName: "snackBar"
        readonly property var bar: MyPopup.snackBar
        readonly property bool out: bar === null || bar.state !== MySnackBar.Shown
        visible: bar !== null
        title: bar ? bar.title : ""
        message: bar ? bar.message : ""
        icon: bar ? bar.icon : ""
        buttonText: bar ? bar.buttonText : ""
        onButtonPressed: if (bar) bar.pressButton()
        x: MyScale.u(50) + drag.translation.x
        width: layer.width - MyScale.u(100)
        y: out ? -height - MyScale.u(50) : MyScale.u(50)
        Behavior on y { NumberAnimation { duration: 1000; easing.type: Easing.OutCirc } }

        DragHandler {
            id: drag
            yAxis.enabled: false
            onActiveChanged: if (!active && Math.abs(translation.x) > snack.width / 4 && snack.bar)
                snack.bar.close()
        }
    }
}
