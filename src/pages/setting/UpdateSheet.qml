import QtQuick
import Quillon
import Wavenest.Shell

// The update sheet: the version, whether it must be installed, the version log and
// the buttons. Stacked in a column when narrow; the log on the right when wide.
Item {
    id: root
    property WvnUpdateSheet sheet

    readonly property bool stacked: MyLayout.isColumn
    implicitHeight: MyScale.u(stacked ? 1100 : 700)

    Component {
        id: versionLine
        Item {
            height: MyScale.u(75)
            Row {
                anchors.centerIn: parent
                spacing: MyScale.u(20)
                MyTextMain {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.sheet ? root.sheet.versionLine : ""
                    rFontSize: 46
                    maximumLineCount: 1
                }
                MyTag {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.sheet !== null && root.sheet.important
                    text: root.sheet ? root.sheet.importantText : ""
                }
            }
        }
    }
    Component {
        id: necessaryLine
        MyTextCross {
            height: MyScale.u(75)
            text: root.sheet ? root.sheet.necessaryLine : ""
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    Component {
        id: buttons
        Column {
            MyFullBtn {
                objectName: "updateBtn"
                width: parent.width
                text: root.sheet ? root.sheet.updateText : ""
                tapAction: () => root.sheet.update()
            }
            Row {
                visible: root.sheet !== null && root.sheet.canPutOff
                anchors.horizontalCenter: parent.horizontalCenter
                height: visible ? MyScale.u(150) : 0
                spacing: MyScale.u(75)
                MyBtn {
                    objectName: "ignoreBtn"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.sheet ? root.sheet.ignoreText : ""
                    tapAction: () => root.sheet.ignore()
                }
                MyBtn {
                    objectName: "laterBtn"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.sheet ? root.sheet.laterText : ""
                    tapAction: () => root.sheet.later()
                }
            }
        }
    }

    Column {
        visible: root.stacked
        anchors.fill: parent
        Loader { width: parent.width; sourceComponent: versionLine }
        Loader { width: parent.width; sourceComponent: necessaryLine }
        MyMarkdown {
            width: parent.width
            height: parent.height - y - narrowButtons.height
            data: root.sheet ? root.sheet.markdown : ""
        }
        Loader { id: narrowButtons; width: parent.width; sourceComponent: buttons }
    }
    Row {
        visible: !root.stacked
        anchors.fill: parent
        Column {
            width: parent.width / 2
            anchors.verticalCenter: parent.verticalCenter
            spacing: MyScale.u(40)
            Loader { width: parent.width; sourceComponent: versionLine }
            Loader { width: parent.width; sourceComponent: necessaryLine }
            Loader { width: parent.width; sourceComponent: buttons }
        }
        MyMarkdown {
            width: parent.width / 2
            height: parent.height
            data: root.sheet ? root.sheet.markdown : ""
        }
    }
}
