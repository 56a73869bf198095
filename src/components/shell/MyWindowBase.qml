import QtQuick
import Quillon
import Wavenest.Shell

// The frame of every full-window page: the window background (only when no window
// effect shows through), then the program's own title bar above the page, or the page
// alone under immersion.
Item {
    id: root

    property var color: null            // none: the theme's page background
    property url backgroundImg: ""      // none: the theme store's picture
    property bool enableBackgroundImg: false
    property bool enableGradient: false
    property Gradient gradient: null
    default property alias content: body.data

    Rectangle {
        anchors.fill: parent
        visible: MyWindowFrame.paintsBackground
        color: root.color ? root.color : MyThemeStore.themeData.scaffoldBackgroundColor
    }
    Image {
        anchors.fill: parent
        visible: MyWindowFrame.paintsBackground && root.enableBackgroundImg && status === Image.Ready
        source: root.enableBackgroundImg ? (root.backgroundImg.toString() !== "" ? root.backgroundImg : MyWindowFrame.backgroundImage) : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: false
    }
    Rectangle {
        anchors.fill: parent
        visible: MyWindowFrame.paintsBackground && root.enableGradient && root.gradient !== null
        gradient: root.gradient
        color: "transparent"
    }

    MyDeskTopWindowsHeader {
        id: header
        visible: MyWindowFrame.showTitleBar
        width: parent.width
    }
    Item {
        id: body
        anchors.fill: parent
        anchors.topMargin: MyWindowFrame.showTitleBar ? header.height + MyScale.u(20) : MyScale.u(20)
    }
}
