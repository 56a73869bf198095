import QtQuick
import Quillon
import Wavenest.Shell

// The main window: the page stack over the whole window, the running-task panel,
// the popup service's layers. Only Qt Quick is imported here, so the window's first
// page does not wait for Qt Quick Controls.
Window {
    id: win
    required property QtObject router

    title: "塔文"
    visible: false

    // the pages sit inside the margins the user set (fractions of the window); the page
    // on top has the keyboard, so its shortcuts fire
    PageStack {
        id: stack
        router: win.router
        x: win.width * MyThemeStore.paddingLeft
        y: win.height * MyThemeStore.paddingTop
        width: win.width * (1 - MyThemeStore.paddingLeft - MyThemeStore.paddingRight)
        height: win.height * (1 - MyThemeStore.paddingTop - MyThemeStore.paddingBottom)
    }

    // files dropped on the window play as the temporary list
    DropArea {
        objectName: "fileDrop"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: (drop) => {
            if (drop.hasUrls && MyWindowFrame.dropFiles(drop.urls))
                drop.acceptProposedAction()
        }
    }

    // Set once the window has drawn its first frame: the layers below come after it, as
    // their texts would load the fonts before it. They are loaded by address, so their
    // files also compile after it, not with the window.
    property bool firstFrameDrawn: false

    // the running-task panel, over every page
    Loader {
        anchors.fill: parent
        active: win.firstFrameDrawn
        source: "MsgPanel.qml"
        onLoaded: item.backdrop = stack
    }

    // toasts, snack bars and loading boxes of the popup service, above every page
    Loader {
        anchors.fill: parent
        z: 10000
        active: win.firstFrameDrawn
        source: "PopupLayerLate.qml"
    }

    // the popup service's sheets and dialogs
    MySheetLayer { routeDepth: win.router ? win.router.depth : 0 }
}
