import QtQuick
import Qt5Compat.GraphicalEffects

// A layer's effect, made through MyEffects.mask: the layered item shown through its
// `maskItem`, or through a rounded rectangle of its size and `maskRadius`.
OpacityMask {
    id: effect

    readonly property Item target: source ? source.sourceItem : null

    maskSource: target && target.maskItem ? target.maskItem : round

    Rectangle {
        id: round
        visible: false
        width: effect.target ? effect.target.width : 0
        height: effect.target ? effect.target.height : 0
        radius: effect.target && effect.target.maskRadius ? effect.target.maskRadius : 0
    }
}
