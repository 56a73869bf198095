import QtQuick
import Quillon
import Wavenest.Shell

// A page still to come: its picture, its name and a short line, centred.
Rectangle {
    id: root

    property string svgImg
    property string title
    property string text: "内容正在路上"

    color: "transparent"

    Column {
        anchors.centerIn: parent
        width: parent.width - MyScale.u(100)
        spacing: MyScale.u(30)

        MySvgImage {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.svgImg
            size: MyScale.u(260)
        }
        MyTextMain {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            rFontSize: 60
        }
        MyTextCross {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.text
            maximumLineCount: 2
            wrapMode: Text.Wrap
        }
    }
}
