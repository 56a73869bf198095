import QtQuick
import Quillon

// The searched texts as chips, the most recent first, and a button that forgets
// them all. Takes no room while the history is empty.
Item {
    id: root
    property MySearchHistory history: null
    signal picked(string text)

    readonly property bool shown: history !== null && history.list.length > 0
    visible: shown
    implicitHeight: shown ? MyScale.u(160 + 60) : 0

    Rectangle {
        id: block
        anchors.fill: parent
        anchors.leftMargin: MyScale.u(50)
        anchors.rightMargin: MyScale.u(50)
        anchors.topMargin: MyScale.u(30)
        anchors.bottomMargin: MyScale.u(30)
        radius: MyScale.r(30)
        color: MyThemeStore.theme.bgColor
        Row {
            anchors.fill: parent
            anchors.margins: MyScale.u(30)
            spacing: MyScale.u(20)
            Flickable {
                width: parent.width - clearBtn.width - parent.spacing
                height: parent.height
                contentWidth: chips.width
                clip: true
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.DragAndOvershootBounds
                Row {
                    id: chips
                    height: parent.height
                    spacing: MyScale.u(20)
                    Repeater {
                        model: root.history ? root.history.chips : []
                        Rectangle {
                            required property string modelData
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(label.implicitWidth, MyThemeStore.viewMinLine * 2 / 3) + MyScale.u(40)
                            height: label.implicitHeight + MyScale.u(16)
                            radius: height / 2
                            color: MyThemeStore.theme.tagColor
                            MyTextCross {
                                id: label
                                anchors.centerIn: parent
                                width: Math.min(implicitWidth, MyThemeStore.viewMinLine * 2 / 3)
                                text: modelData
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                horizontalAlignment: Text.AlignHCenter
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.picked(modelData)
                            }
                        }
                    }
                }
            }
            MyBtn {
                id: clearBtn
                objectName: "historyClear"
                anchors.verticalCenter: parent.verticalCenter
                svgName: "delete"
                tapAction: () => root.history.clear()
            }
        }
    }
}
