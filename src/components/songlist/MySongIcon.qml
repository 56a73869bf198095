import QtQuick
import Quillon
import Wavenest.Shell

// The cover of a song: its picture through the image provider (decoded off the UI
// thread at the size shown), the "songIcon" picture while it loads or when there is
// none, clipped to the radius, under the theme's image foreground colour.
Item {
    id: root

    // the picture's locator text; empty shows the default picture
    property string source: ""
    property real radius: MyScale.r(25)
    // drop the decoded picture when the view goes (long lists)
    property bool clearMemoryCacheWhenDispose: false
    property string defaultPicture: "qrc:/assets/images/music_icon.png"

    Item {
        id: box
        anchors.fill: parent
        // the software scene draws no shader mask: the pictures come clipped instead
        readonly property bool clipsPictures: root.radius > 0 && GraphicsInfo.api === GraphicsInfo.Software
        function shown(url) { return clipsPictures ? WvnImages.rounded(url, root.radius, width, height) : url }
        readonly property real maskRadius: root.radius
        layer.enabled: root.radius > 0 && !clipsPictures
        layer.smooth: true
        layer.effect: layer.enabled ? MyEffects.mask(GraphicsInfo.api) : null
        Image {
            anchors.fill: parent
            visible: img.status !== Image.Ready
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: width
            sourceSize.height: height
            source: box.shown(root.defaultPicture)
        }
        Image {
            id: img
            anchors.fill: parent
            asynchronous: true
            cache: !root.clearMemoryCacheWhenDispose
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: width
            sourceSize.height: height
            source: root.source !== "" ? box.shown(WvnImages.url(root.source)) : ""
        }
        Rectangle {
            anchors.fill: parent
            radius: box.clipsPictures ? root.radius : 0
            visible: MyThemeStore.imageForegroundColor !== null && MyThemeStore.imageForegroundColor !== undefined
            color: visible ? MyThemeStore.imageForegroundColor : "transparent"
        }
    }
}
