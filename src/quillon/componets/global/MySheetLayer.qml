import QtQuick
import QtQuick.Controls
import Quillon

// Renders the sheets of MySheets over the window, one modal Popup each, top-most
// last: a panel rising from the bottom over the theme's barrier colour. The column
// layout gives a full-width panel with its top corners curved on the bottom edge; the
// row layout a card curved at every corner, 50 units above the bottom. A dismissible
// sheet closes on a tap outside or a drag down. Put one in the window (Main.qml);
// while none exists, sheets complete at once without showing. Of several layers
// only the first still present draws.
Item {
    id: layer
    anchors.fill: parent

    Component.onCompleted: MySheets.attachLayer(layer)
    Component.onDestruction: MySheets.detachLayer(layer)

    Repeater {
        model: MySheets.layer === layer ? MySheets.sheets : []
        Item {
            id: slot
            required property MySheet modelData
            Popup {
                id: popup
                parent: Overlay.overlay
                modal: true
                visible: true
                closePolicy: Popup.NoAutoClose
                padding: 0
                readonly property bool isColumn: MyLayout.isColumn
                readonly property real sheetWidth: {
                    if (slot.modelData.kind === MySheet.Alert) {
                        const w = layer.width - (isColumn ? 2 * MyScale.u(50) : 0)
                        return isColumn ? w : Math.max(layer.width * 0.6, Math.min(layer.width * 0.9, panel.implicitWidth))
                    }
                    return isColumn ? layer.width : slot.modelData.panelWidth
                }
                readonly property real sheetHeight: slot.modelData.kind === MySheet.Alert
                    ? Math.min(slot.modelData.panelHeight, panel.implicitHeight) : slot.modelData.panelHeight
                readonly property real bottomGap: isColumn && slot.modelData.kind !== MySheet.Alert ? 0 : MyScale.u(50)
                property real dragOffset: 0
                width: sheetWidth
                height: sheetHeight
                x: (layer.width - width) / 2
                y: layer.height - height - bottomGap + dragOffset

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
    }
}
