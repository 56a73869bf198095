pragma Singleton
import QtQuick

// Shader effects that views make on first use. Their module brings Qt's shader
// compiler, so it loads only when a GL scene draws one of them; the software scene,
// which draws no shader effect, never asks.
QtObject {
    id: effects

    // the components made so far (a plain object: filling it notifies no binding)
    readonly property var made: ({})

    // A layer's effect (`layer.effect: masked ? MyEffects.mask(GraphicsInfo.api) : null`):
    // the layered item shown through its `maskItem` when it has one, else through a
    // rounded rectangle of its size with corners of its `maskRadius`. None while the
    // item's scene is unknown (an item not yet in a window) or draws no shaders.
    function mask(api) {
        if (api === GraphicsInfo.Unknown || api === GraphicsInfo.Software)
            return null
        if (!made.mask)
            made.mask = Qt.createComponent("MyMaskEffect.qml", Component.PreferSynchronous, effects)
        return made.mask
    }
}
