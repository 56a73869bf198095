import QtQuick
import Quillon
import Wavenest.Shell

// "当前音乐播放信息": the current song, the source the player uses, its state and the
// cover source, as they were when the sheet opened.
Item {
    id: root
    property var lines: []
    property bool isColumn: true

    implicitWidth: MyScale.u(900)
    implicitHeight: MyScale.u(1100)

    ListView {
        objectName: "playInfoLines"
        x: MyScale.u(50)
        width: parent.width - MyScale.u(100)
        height: parent.height
        clip: true
        spacing: MyScale.u(10)
        model: root.lines
        delegate: MyTextCross {
            required property var modelData
            width: ListView.view.width
            text: modelData.text
            rFontSize: modelData.title ? 45 : 0
            wrapMode: Text.WrapAnywhere
            elide: Text.ElideNone
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
