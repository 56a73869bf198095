import QtQuick
import Quillon

// The desktop block: blank rows, the lines oldest to newest, the append row last.
Column {
    id: block
    objectName: "desktopBlock"

    required property QtObject store
    required property var look

    visible: store.isVisible && !(look.hideWhenPause && !store.isPlaying)
    // the window is as high as what the block draws
    onImplicitHeightChanged: store.setDesktopBlockHeight(implicitHeight)
    Component.onCompleted: store.setDesktopBlockHeight(implicitHeight)

    Repeater {
        model: block.store.desktopRows
        delegate: Loader {
            id: rowLoader
            required property var modelData
            width: block.width
            sourceComponent: rowLoader.modelData.role === "line" && !block.look.multiLine ? marqueeRow : textRow

            Component {
                id: textRow
                OverlayLyricText {
                    width: block.width
                    look: block.look
                    text: rowLoader.modelData.text
                    lineColor: rowLoader.modelData.selected ? block.look.selectColor : block.look.color
                    sizeScale: rowLoader.modelData.role === "append" ? 1 / 1.5 : 1
                    wrap: rowLoader.modelData.role === "line"
                    elide: rowLoader.modelData.role === "append"
                    horizontalAlignment: rowLoader.modelData.role === "append" ? block.look.appendAlign
                                        : rowLoader.modelData.role === "blank" ? Text.AlignHCenter : block.look.textAlign
                }
            }
            Component {
                id: marqueeRow
                MyTextMarquee {
                    width: block.width
                    text: rowLoader.modelData.text
                    alignment: block.look.textAlign
                    textStyle: MyText.crossStyle({
                        color: rowLoader.modelData.selected ? block.look.selectColor : block.look.color,
                        fontSize: Math.max(1, block.look.fontSize || 1),
                        fontWeight: block.look.bold ? 700 : 400,
                        shadowStyle: block.look.shadowStyle
                    })
                }
            }
        }
    }
}
