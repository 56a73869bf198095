import QtQuick
import Quillon
import Wavenest.Shell

// The picture view: a source locator loaded through the "src" provider at the size
// shown, a placeholder while it loads, the caller's fallback (or the default picture)
// when there is nothing to show or loading failed, a fade-in, the theme's picture
// frame, the night tint, and the "更换" strip that opens the picture chooser.
Item {
    id: root

    // the locator's text form ("" for no picture); `source` wins when set (a provider URL)
    property string icon: ""
    property url source: icon === "" ? "" : WvnImages.url(icon)
    property int fillMode: Image.PreserveAspectCrop
    property bool circle: false
    property real borderRadius: 0       // design units, rectangle shape
    property real padding: -1           // design units; < 0: 4 with the default frame
    property bool showDefStyle: false
    property bool enableImageForegroundColor: false
    property bool enableCache: true
    // shown while the picture loads (absent: a plain block) and when it failed or there is none
    property Component loadingBuilder: null
    property Component fallbackBuilder: null
    // offers a change of picture; imagePicked carries the new locator ("" for removed)
    property bool enablePicker: false
    property string pickerTitle: ""
    signal imagePicked(string locator)

    readonly property int status: picture.status
    readonly property bool isFallback: source.toString() === "" || picture.status === Image.Error
    readonly property real sideUnits: WvnImages.frameSide(width > 0 ? width / MyScale.u(1) : -1,
                                                          height > 0 ? height / MyScale.u(1) : -1)
    readonly property bool framed: showDefStyle
    readonly property real inset: framed ? MyScale.u(padding < 0 ? 4 : padding) : MyScale.u(Math.max(0, padding))
    readonly property var tint: enableImageForegroundColor ? MyThemeStore.imageForegroundColor : null

    MyDecoration {
        anchors.fill: parent
        visible: root.framed
        decoration: { MyThemeStore.theme; return root.framed ? WvnImages.frameDecoration(root.sideUnits, root.borderRadius, root.circle) : null }
    }

    Item {
        id: box
        anchors.fill: parent
        anchors.margins: root.inset
        readonly property real cornerPx: root.circle ? Math.min(width, height) / 2 : MyScale.u(root.borderRadius)
        // the software scene draws no shader mask: the pictures come clipped instead
        readonly property bool clipsPictures: cornerPx > 0 && GraphicsInfo.api === GraphicsInfo.Software
        function shown(url) { return clipsPictures ? WvnImages.rounded(url, cornerPx, width, height) : url }
        readonly property real maskRadius: cornerPx
        layer.enabled: cornerPx > 0 && !clipsPictures
        layer.smooth: true
        layer.effect: layer.enabled ? MyEffects.mask(GraphicsInfo.api) : null

        Loader {
            anchors.fill: parent
            active: picture.status === Image.Loading || (picture.status === Image.Null && !root.isFallback)
            sourceComponent: root.loadingBuilder ? root.loadingBuilder : plainBlock
        }
        Loader {
            anchors.fill: parent
            active: root.isFallback && root.visible
            sourceComponent: root.fallbackBuilder ? root.fallbackBuilder : defaultPicture
        }
        Image {
            id: picture
            anchors.fill: parent
            source: box.shown(root.source)
            asynchronous: true
            cache: root.enableCache
            fillMode: root.fillMode
            // decoded at the size shown, not at the file's
            sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
            opacity: status === Image.Ready ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
        Rectangle {
            anchors.fill: parent
            radius: box.clipsPictures ? box.cornerPx : 0
            visible: root.tint !== null && root.tint !== undefined && picture.status === Image.Ready
            color: root.tint ? root.tint : "transparent"
        }
    }

    MyDecoration {
        anchors.fill: parent
        visible: root.framed
        decoration: { MyThemeStore.theme; return root.framed ? WvnImages.frameForeground(root.sideUnits, root.borderRadius, root.circle) : null }
    }

    // "更换": a strip at the bottom centre, round on top; a tap anywhere opens the chooser
    Item {
        visible: root.enablePicker
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.max(0, parent.width - 2 * MyScale.u(20))
        height: WvnImages.maskHeightPx(parent.height)
        Item {
            anchors.fill: parent
            opacity: 0.7
            Rectangle { anchors.fill: parent; radius: height / 2; color: "#656D78" }
            Rectangle { width: parent.width; height: parent.height / 2; anchors.bottom: parent.bottom; color: "#656D78" }
        }
        MyTextMain {
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 1
            text: "更换"
            rFontSize: Math.floor(parent.height)
            style: Text.Raised
            styleColor: MyThemeStore.isNight ? "black" : "white"
        }
    }
    TapHandler {
        enabled: root.enablePicker
        onTapped: WvnImages.changePicture(root.pickerTitle, (locator) => root.imagePicked(locator))
    }

    Component {
        id: plainBlock
        Rectangle { color: MyThemeStore.theme.shimmerItemColor; radius: box.clipsPictures ? box.cornerPx : 0 }
    }
    Component {
        id: defaultPicture
        Image {
            source: box.shown(WvnImages.assetUrl("images/gravatar.png"))
            asynchronous: true
            fillMode: root.fillMode
            sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
        }
    }
}
