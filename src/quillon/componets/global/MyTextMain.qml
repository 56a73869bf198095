import QtQuick
import Quillon

// Main text: bold, in the theme's main text colour, 50 units unless rFontSize says
// otherwise; a textStyle (MyText.mainStyle({...})) wins over rFontSize.
Text {
    id: root

    property var textStyle: null
    property int rFontSize: 0
    readonly property var resolved: {
        MyThemeStore.theme
        MyScale.factor
        return MyText.resolveMain(root.textStyle, root.rFontSize)
    }

    color: resolved.color
    font.family: resolved.family
    font.pixelSize: Math.max(1, resolved.pixelSize)
    font.weight: resolved.weight
    font.letterSpacing: resolved.letterSpacing
    elide: Text.ElideRight
    // texts show what they hold: a name from the service or a file's tags that starts
    // with a tag is no markup (and never loads a picture); markup is opt-in
    textFormat: Text.PlainText

    // an item for the shadows only while the style has some (most texts have none)
    onResolvedChanged: MyText.followShadow(root, resolved)
}
