import QtQuick
import Quillon

// The desktop block: blank rows, the lines oldest to newest, the append row last.
Column {
    id: block

    required property QtObject store
    required property var look

    visible: store.isVisible && !(look.hideWhenPause && !store.isPlaying)

    Repeater {
        model: block.store.desktopRows
        delegate: Loader {
            required property var modelData
            width: block.width
            sourceComponent: modelData.role === "line" && !block.look.multiLine ? marqueeRow : textRow

            Component {
                id: textRow
                OverlayLyricText {
                    width: block.width
                    look: block.look
                    text: modelData.text
                    lineColor: modelData.selected ? block.look.selectColor : block.look.color
                    sizeScale: modelData.role === "append" ? 1 / 1.5 : 1
                    wrapMode: modelData.role === "line" ? Text.Wrap : Text.NoWrap
                    elide: modelData.role === "append" ? Text.ElideRight : Text.ElideNone
                    maximumLineCount: modelData.role === "line" ? 100 : 1
                    horizontalAlignment: modelData.role === "append" ? block.look.appendAlign
                                        : modelData.role === "blank" ? Text.AlignHCenter : block.look.textAlign
                }
            }
            Component {
                id: marqueeRow
                MyTextMarquee {
                    width: block.width
                    text: modelData.text
                    centered: block.look.textAlign === Qt.AlignHCenter
                    textStyle: MyText.crossStyle({
                        color: modelData.selected ? block.look.selectColor : block.look.color,
                        fontSize: Math.max(1, block.look.fontSize || 1),
                        fontWeight: block.look.bold ? 700 : 400,
                        shadowStyle: block.look.shadowStyle
                    })
                }
            }
        }
    }
}
