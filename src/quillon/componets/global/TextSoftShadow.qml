import QtQuick
import Quillon

// The blurred shadows of a kit text, drawn once beneath its glyphs; nothing is made
// while the text's style has none.
Loader {
    id: shadow

    property Text target: null
    property var textStyle: null

    z: -1
    active: target !== null && textStyle !== null && textStyle.hasShadow
    sourceComponent: SoftShadowText {
        shadowOnly: true
        width: shadow.target.width
        text: shadow.target.text
        textStyle: shadow.textStyle
        horizontalAlignment: shadow.target.effectiveHorizontalAlignment
        wrap: shadow.target.wrapMode !== Text.NoWrap
        elide: shadow.target.elide !== Text.ElideNone
    }
}
