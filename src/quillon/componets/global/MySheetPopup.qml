import QtQuick
import QtQuick.Controls
import Quillon

// One sheet of MySheetLayer: its modal Popup, the panel rising from the bottom.
Item {
    id: slot
    required property MySheet modelData
    required property MySheetLayer sheetLayer
    // the page the sheet opened over, kept by the sheet when this view is made again
    Component.onCompleted: modelData.openedAtDepth = slot.sheetLayer.routeDepth
    Popup {
        id: popup
        parent: Overlay.overlay
        modal: true
        visible: slot.modelData.openedAtDepth < 0 || slot.sheetLayer.routeDepth <= slot.modelData.openedAtDepth
        closePolicy: Popup.NoAutoClose
        padding: 0
        // the overlay's size: the popup's coordinates are in its parent's space
        readonly property real areaWidth: parent ? parent.width : 0
        readonly property real areaHeight: parent ? parent.height : 0
        readonly property bool isColumn: MyLayout.isColumn
        readonly property real sheetWidth: {
            if (slot.modelData.kind === MySheet.Alert) {
                const w = popup.areaWidth - (isColumn ? 2 * MyScale.u(50) : 0)
                return isColumn ? w : Math.max(popup.areaWidth * 0.6, Math.min(popup.areaWidth * 0.9, panel.implicitWidth))
            }
            return isColumn ? popup.areaWidth : slot.modelData.panelWidth
        }
        readonly property real sheetHeight: slot.modelData.kind === MySheet.Alert
            ? Math.min(slot.modelData.panelHeight, panel.implicitHeight) : slot.modelData.panelHeight
        readonly property real bottomGap: isColumn && slot.modelData.kind !== MySheet.Alert ? 0 : MyScale.u(50)
        property real dragOffset: 0
        width: sheetWidth
        height: sheetHeight
        x: (popup.areaWidth - width) / 2
        y: popup.areaHeight - height - bottomGap + dragOffset

        Overlay.modal: Rectangle {
            color: MyThemeStore.theme.barrierColor
            TapHandler { onTapped: slot.modelData.dismiss() }
        }

        enter: Transition {
            NumberAnimation {
                property: "dragOffset"; from: popup.height + popup.bottomGap; to: 0
                duration: MyLayout.animated(MyLayout.Low) ? 400 : 0; easing.type: Easing.OutCubic
            }
        }

        background: MySheetFrame {
            color: slot.modelData.color
            squareBottom: popup.isColumn && slot.modelData.kind !== MySheet.Alert
        }
        contentItem: MySheetPanel {
            id: panel
            sheet: slot.modelData
            clip: true
            DragHandler {
                target: null
                enabled: slot.modelData.enableDismissible
                yAxis.enabled: true
                xAxis.enabled: false
                onTranslationChanged: popup.dragOffset = Math.max(0, translation.y)
                onActiveChanged: {
                    if (active)
                        return
                    if (popup.dragOffset > popup.height / 4)
                        slot.modelData.dismiss()
                    else
                        popup.dragOffset = 0
                }
            }
        }
    }
}
