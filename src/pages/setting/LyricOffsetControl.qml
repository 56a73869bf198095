import QtQuick
import Quillon
import Wavenest.Shell

// An offset in seconds: "提前" or "延后" over the stepper (1 s and 0.1 s; the value
// asks for the default).
Column {
    id: root
    property real value: 0
    property string side: ""
    property bool isInContentBlock: false
    property string svgName: "speed"
    // the middle button's text of a value
    property var toText: v => String(v)
    signal chosen(var value)

    MyTextMain {
        width: root.width
        height: MyScale.u(70)
        text: root.side
        rFontSize: 45
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    MyCtrlBtns {
        width: root.width
        value: root.value
        svgName: root.svgName
        isInContentBlock: root.isInContentBlock
        toText: root.toText
        onChosen: v => root.chosen(v)
    }
}
