import QtQuick
import Quillon

// The version log sheet: the log as Markdown, or the empty mark centred.
Item {
    id: root
    property string markdown: ""
    property string emptyText: ""

    implicitHeight: root.markdown === "" ? MyScale.u(400) : log.implicitHeight

    MyMarkdown {
        id: log
        visible: root.markdown !== ""
        anchors.fill: parent
        data: root.markdown
    }
    MyTextCross {
        objectName: "versionLogEmpty"
        visible: root.markdown === ""
        anchors.centerIn: parent
        text: root.emptyText
    }
}
