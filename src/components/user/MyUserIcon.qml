import QtQuick
import Quillon
import Wavenest.Shell

// An avatar: the picture covers its box and is decoded off the UI thread; the
// built-in picture stands in while it loads and when it cannot be read. The
// source comes from the user store (MyUserIcon_c decides it).
Item {
    id: root
    property url source
    property bool clearMemoryCacheWhenDispose: false
    property bool circle: false     // a round picture (the user's own avatar)
    property real padding: 0        // pixels of space around the picture
    readonly property bool ready: picture.status === Image.Ready
    clip: true

    Item {
        id: box
        objectName: "avatarBox"
        anchors.fill: parent
        anchors.margins: root.padding
        // the software scene draws no shader mask: the pictures come clipped, decoded at the size shown
        readonly property bool clipsPictures: root.circle && width > 0 && height > 0 && GraphicsInfo.api === GraphicsInfo.Software
        readonly property size clippedSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
        function shown(url) { return clipsPictures ? WvnImages.rounded(url, Math.min(width, height) / 2, width, height) : url }
        readonly property real maskRadius: Math.min(width, height) / 2
        layer.enabled: root.circle && width > 0 && height > 0 && !clipsPictures
        layer.smooth: true
        layer.effect: layer.enabled ? MyEffects.mask(GraphicsInfo.api) : null

        Image {
            id: fallback
            anchors.fill: parent
            readonly property url plain: "qrc:/assets/images/gravatar.png"
            source: box.shown(plain)
            sourceSize: box.clipsPictures ? box.clippedSize : undefined
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            visible: !root.ready
        }
        Image {
            id: picture
            anchors.fill: parent
            // the built-in picture is the fallback's: not loaded twice
            source: root.source.toString() === fallback.plain.toString() ? "" : box.shown(root.source)
            sourceSize: box.clipsPictures ? box.clippedSize : undefined
            asynchronous: true
            cache: !root.clearMemoryCacheWhenDispose
            fillMode: Image.PreserveAspectCrop
            visible: root.ready
        }
    }
}
