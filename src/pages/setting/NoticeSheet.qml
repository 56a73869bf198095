import QtQuick
import Quillon

// The notice sheet's body: the notice as Markdown.
Item {
    id: root
    property string markdown: ""

    implicitHeight: MyScale.u(700)

    MyMarkdown {
        objectName: "noticeText"
        anchors.fill: parent
        data: root.markdown
    }
}
