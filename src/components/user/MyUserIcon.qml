import QtQuick

// An avatar: the picture covers its box and is decoded off the UI thread; the
// built-in picture stands in while it loads and when it cannot be read. The
// source comes from the user store (MyUserIcon_c decides it).
Item {
    id: root
    property url source
    property bool clearMemoryCacheWhenDispose: false
    readonly property bool ready: picture.status === Image.Ready
    clip: true

    Image {
        id: fallback
        anchors.fill: parent
        source: "qrc:/assets/images/gravatar.png"
        // the small built-in picture decodes at once, so it shows on the first frame
        asynchronous: false
        fillMode: Image.PreserveAspectCrop
        visible: !root.ready
    }
    Image {
        id: picture
        anchors.fill: parent
        // the built-in picture is the fallback's: not loaded twice
        source: root.source.toString() === fallback.source.toString() ? "" : root.source
        asynchronous: true
        cache: !root.clearMemoryCacheWhenDispose
        fillMode: Image.PreserveAspectCrop
        visible: root.ready
    }
}
