import QtQuick
import Quillon
import Wavenest.Shell

// A log record's details: when, its level, and every message in full.
Item {
    id: root
    property string when: ""
    property string level: ""
    property string levelColor: ""
    property string whenColor: ""
    property var msgs: []
    property bool isColumn: true

    implicitWidth: MyScale.u(900)
    implicitHeight: MyScale.u(1100)

    Column {
        id: head
        x: MyScale.u(30)
        width: parent.width - MyScale.u(60)
        MyTextCross {
            width: parent.width
            height: MyScale.u(100)
            text: root.when
            color: root.whenColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 1
        }
        MyTextCross {
            width: parent.width
            height: MyScale.u(100)
            text: root.level
            color: root.levelColor
            rFontSize: 36
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 1
        }
    }
    MyDecoration {
        x: MyScale.u(30)
        y: head.height
        width: parent.width - MyScale.u(60)
        height: parent.height - head.height - MyScale.u(30)
        decoration: { MyThemeStore.theme; MyScale.factor; return MyKit.contentBlockDecoration() }
        ListView {
            objectName: "logRecordMsgs"
            anchors.fill: parent
            anchors.margins: MyScale.u(25)
            clip: true
            model: root.msgs
            spacing: MyScale.u(10)
            delegate: MyTextCross {
                required property var modelData
                width: ListView.view.width
                text: modelData
                rFontSize: 42
                wrapMode: Text.Wrap
                elide: Text.ElideNone
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
