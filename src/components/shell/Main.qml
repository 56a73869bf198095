import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The main window: a stack of pages that follows the route navigator.
ApplicationWindow {
    id: win
    required property QtObject router

    title: "塔文"
    visible: false

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
    }

    Connections {
        target: win.router
        function onPushed(name, page, properties) {
            stack.push(page, properties)
        }
        function onPopped() {
            stack.pop()
        }
    }

    // the running-task panel, over every page
    MsgPanel {
        anchors.fill: parent
        backdrop: stack
    }

    // toasts, snack bars and loading boxes of the popup service, above every page
    MyPopupLayer {
        anchors.fill: parent
    }

    // the popup service's sheets and dialogs
    MySheetLayer {}
}
