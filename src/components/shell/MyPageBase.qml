import QtQuick
import Quillon
import Wavenest.Shell

// The frame of every secondary page: the window frame, a header with the back
// button and the playing song, the title line (kept when empty, so bodies start at
// the same height everywhere), the body, and the floating cover at the top centre.
MyWindowBase {
    id: root

    property string title: ""
    property var padding: null           // [left, right, bottom, top] in units
    property bool resizeForKeyboard: false
    property QtObject router: null       // the back button's navigator
    property Component body: null

    enableGradient: true
    enableBackgroundImg: true

    Column {
        anchors.fill: parent

        MyPageBaseHeader {
            objectName: "pageHeader"
            width: parent.width
            router: root.router
        }
        Item {
            width: parent.width
            height: MyScale.u(120)
            MyTextInnerLine {
                x: MyScale.u(80)
                width: (parent.width - MyScale.u(160)) / 2
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                rFontSize: 50
                sideSpacing: 8
            }
        }
        Loader {
            width: parent.width - (root.padding ? MyScale.u(root.padding[0] + root.padding[1]) : 0)
            x: root.padding ? MyScale.u(root.padding[0]) : 0
            height: parent.height - MyScale.u(220) - MyScale.u(120)
                    - (root.padding ? MyScale.u(root.padding[2] + root.padding[3]) : 0)
            y: root.padding ? MyScale.u(root.padding[3]) : 0
            sourceComponent: root.body
        }
    }

    MyPageBaseFloatingIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        y: MyScale.u(120)
    }
}
