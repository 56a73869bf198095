import QtQuick
import Quillon

// One lyric text in the overlay's look: size, weight, colour and blurred shadows of the
// style, drawn once into one image that frames only place.
SoftShadowText {
    property var look: ({})
    property color lineColor: look.color !== undefined ? look.color : "#B2C8D2E6"
    property real sizeScale: 1

    textStyle: MyText.crossStyle({
        color: lineColor,
        fontSize: Math.max(1, (look.fontSize || 1) * sizeScale),
        fontWeight: look.bold ? 700 : 400,
        shadowStyle: look.shadowStyle !== undefined ? look.shadowStyle : 0
    })
}
