import QtQuick
import Quillon

// "歌曲上传任务": the tip with the status, the queue (the current row highlighted,
// its progress in place of the artist) and the buttons of the upload's state.
Item {
    id: root
    property QtObject sheet: null

    MyTextMain {
        id: tip
        objectName: "uploadTip"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: root.sheet ? root.sheet.tipText : ""
    }

    ListView {
        id: queue
        objectName: "uploadQueue"
        anchors { left: parent.left; right: parent.right; top: tip.bottom; bottom: buttons.top
                  topMargin: MyScale.u(10); bottomMargin: MyScale.u(20) }
        clip: true
        model: root.sheet ? root.sheet.rows : null
        cacheBuffer: 0
        delegate: Item {
            id: row
            required property int rowIndex
            required property string name
            required property string artist
            required property string stateText
            required property color stateColor
            readonly property bool current: root.sheet && rowIndex === root.sheet.nowIndex
            width: queue.width
            height: MyScale.u(150)
            objectName: "uploadRow_" + rowIndex

            // the row being worked on stands out as a list's selected row does
            MyDecoration {
                anchors.fill: parent
                visible: row.current
                decoration: { MyScale.factor; return MyThemeStore.theme.listItemDecoration(true) }
            }

            MyTextCross {
                id: position
                anchors { left: parent.left; leftMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                width: MyScale.u(70)
                text: String(row.rowIndex + 1)
            }
            Column {
                anchors { left: position.right; right: label.left; rightMargin: MyScale.u(20)
                          verticalCenter: parent.verticalCenter }
                spacing: MyScale.u(8)
                MyTextMain {
                    width: parent.width
                    text: row.name
                    elide: Text.ElideRight
                }
                MyTextCross {
                    width: parent.width
                    visible: !(row.current && root.sheet.uploading)
                    text: row.artist
                    elide: Text.ElideRight
                }
                Row {
                    visible: row.current && root.sheet.uploading
                    spacing: MyScale.u(16)
                    width: parent.width
                    MyTag {
                        id: percent
                        objectName: "uploadPercent"
                        text: root.sheet ? root.sheet.progressText : ""
                    }
                    Item {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, parent.width - percent.width - parent.spacing)
                        height: MyScale.u(20)
                        Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            color: MyThemeStore.theme.shimmerItemColor
                        }
                        MyProgressBar {
                            height: parent.height
                            color: MyThemeStore.theme.accentColor
                            length: root.sheet ? root.sheet.progress : 0
                        }
                    }
                }
            }
            MyTextMain {
                id: label
                objectName: "uploadState_" + row.rowIndex
                anchors { right: parent.right; rightMargin: MyScale.u(20); verticalCenter: parent.verticalCenter }
                text: row.stateText
                color: row.stateColor
            }
        }
        Connections {
            target: root.sheet
            function onScrollTo(index) { if (index >= 0 && index < queue.count) queue.positionViewAtIndex(index, ListView.Contain) }
        }
    }

    Row {
        id: buttons
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: MyScale.u(20) }
        spacing: MyScale.u(40)
        Repeater {
            model: root.sheet ? root.sheet.buttons : []
            MyBtn {
                required property var modelData
                objectName: "uploadBtn_" + modelData.key
                text: modelData.text
                selected: modelData.key !== "stop"
                tapAction: () => root.sheet.press(modelData.key)
            }
        }
    }
}
