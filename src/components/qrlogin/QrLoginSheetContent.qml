import QtQuick
import Quillon
import Wavenest.Shell

// A QR sign-in sheet's content over its QrLoginMachine: four turning dots while no
// code is shown, else the tip on one line over the code, centred on a white block
// (a code must be dark on white to be read).
Item {
    id: root
    property QtObject machine: null
    // the sheet's shape, as galleries give it; the content is the same in both
    property bool isColumn: true
    // the machine's; a gallery sets them itself
    property string url: machine ? machine.url : ""
    property string tip: machine ? machine.tip : ""
    // the picture of a code that the service hands out, shown in place of drawing one
    property var picture: machine ? machine.picture : null

    MyLoadingDots {
        objectName: "qrLoading"
        anchors.centerIn: parent
        visible: root.url === ""
        size: Math.min(MyThemeStore.viewMinLine / 2, Math.min(root.width, root.height))
    }
    Column {
        anchors.fill: parent
        visible: root.url !== ""
        spacing: MyScale.u(30)
        MyTextMain {
            id: tip
            objectName: "qrTip"
            width: parent.width
            text: root.tip
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item {
            width: parent.width
            height: Math.max(0, parent.height - tip.height - parent.spacing)
            Rectangle {
                readonly property real side: Math.min(parent.width, parent.height)
                anchors.centerIn: parent
                width: side
                height: side
                radius: MyScale.r(30)
                color: "white"
                QrCodeView {
                    objectName: "qrCode"
                    anchors.fill: parent
                    anchors.margins: MyScale.u(40)
                    text: root.url
                    picture: root.picture
                }
            }
        }
    }
}
