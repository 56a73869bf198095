import QtQuick
import Quillon
import Wavenest.Shell

// The program's own title bar: a drag area with the logo, then pin, minimise,
// maximise and close. What each asks of the window is MyWindowFrame's.
Item {
    id: root
    objectName: "titleBar"

    implicitHeight: MyScale.u(150)

    Item {
        id: drag
        anchors.left: parent.left
        anchors.right: buttons.left
        height: parent.height

        MySvgImage {
            anchors.verticalCenter: parent.verticalCenter
            x: MyScale.u(50)
            name: "logo_full"
            size: MyScale.u(100)
            cover: true
        }
        // the move is the window manager's from the press on
        DragHandler {
            target: null
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            onActiveChanged: if (active) MyWindowFrame.startDrag()
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: MyScale.u(50)
        rightPadding: MyScale.u(50)

        MyBtn {
            objectName: "pinButton"
            size: MyScale.u(100)
            svgName: MyWindowFrame.isAlwaysTop ? "pin_l" : "pin_d"
            tapAction: function () { MyWindowFrame.togglePin() }
        }
        MyBtn {
            size: MyScale.u(100)
            svgName: "subtract"
            tapAction: function () { MyWindowFrame.minimize() }
        }
        MyBtn {
            size: MyScale.u(100)
            svgName: "expand"
            tapAction: function () { MyWindowFrame.toggleMaximize() }
        }
        MyBtn {
            objectName: "closeButton"
            size: MyScale.u(100)
            svgName: "cancel"
            tapAction: function () {
                if (MyWindowFrame.close())
                    exitDialog.open()
            }
        }
    }

    ExitDialog {
        id: exitDialog
    }
}
