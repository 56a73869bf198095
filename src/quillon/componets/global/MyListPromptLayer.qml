import QtQuick
import Quillon

// Shows the list framework's questions over the window: the confirmation alert
// and the selection sheet of MyListPrompts. A stand-in until the kit's sheets and
// dialogs carry them.
Item {
    id: root
    anchors.fill: parent
    visible: MyListPrompts.alertOpen || MyListPrompts.sheetOpen
    z: 100

    Rectangle {
        anchors.fill: parent
        color: MyThemeStore.theme.barrierColor
        MouseArea {
            anchors.fill: parent
            onClicked: MyListPrompts.alertOpen ? MyListPrompts.answerAlert(false) : MyListPrompts.closeSheet()
        }
    }

    // the selection sheet, from the bottom
    Rectangle {
        objectName: "listSheet"
        visible: MyListPrompts.sheetOpen && !MyListPrompts.alertOpen
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, MyScale.u(1400))
        height: Math.min(parent.height * 0.8, sheetColumn.implicitHeight + MyScale.u(60))
        radius: MyScale.r(40)
        color: MyThemeStore.theme.bottomSheetColor
        MouseArea { anchors.fill: parent }
        Flickable {
            anchors.fill: parent
            anchors.margins: MyScale.u(30)
            contentHeight: sheetColumn.implicitHeight
            clip: true
            Column {
                id: sheetColumn
                width: parent.width
                spacing: MyScale.u(10)
                Text {
                    text: MyListPrompts.sheetTitle
                    color: MyThemeStore.theme.textMainColor
                    font.pixelSize: MyScale.u(55)
                    font.bold: true
                }
                Text {
                    visible: text !== ""
                    text: MyListPrompts.sheetDepict
                    color: MyThemeStore.theme.textCrossColor
                    font.pixelSize: MyScale.u(38)
                }
                Repeater {
                    model: MyListPrompts.sheetEntries
                    Item {
                        id: entry
                        required property var modelData
                        required property int index
                        width: sheetColumn.width
                        height: MyScale.u(180)
                        opacity: modelData.enabled ? 1 : 0.4
                        Rectangle {
                            anchors.fill: parent
                            radius: MyScale.r(20)
                            color: MyThemeStore.theme.contentDecoration.contentListColor
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: MyListPrompts.chooseEntry(entry.index)
                        }
                        Row {
                            anchors.fill: parent
                            anchors.leftMargin: MyScale.u(20)
                            spacing: MyScale.u(20)
                            MyListKitBtn {
                                anchors.verticalCenter: parent.verticalCenter
                                svgName: entry.modelData.icon
                                svgImg: entry.modelData.picture
                                shadow: false
                                active: false
                                opacity: 1
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                Text {
                                    text: entry.modelData.title
                                    color: MyThemeStore.theme.textMainColor
                                    font.pixelSize: MyScale.u(45)
                                }
                                Text {
                                    visible: text !== ""
                                    text: entry.modelData.depict
                                    color: MyThemeStore.theme.textCrossColor
                                    font.pixelSize: MyScale.u(34)
                                }
                            }
                            Repeater {
                                model: entry.modelData.positions
                                MyListKitBtn {
                                    required property var modelData
                                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                                    text: String(modelData)
                                    onTapped: MyListPrompts.choosePosition(entry.index, modelData)
                                }
                            }
                        }
                        Text {
                            visible: entry.modelData.arrow
                            anchors.right: parent.right
                            anchors.rightMargin: MyScale.u(30)
                            anchors.verticalCenter: parent.verticalCenter
                            text: "›"
                            color: MyThemeStore.theme.iconColor
                            font.pixelSize: MyScale.u(60)
                        }
                    }
                }
            }
        }
    }

    // the alert, in the middle
    Rectangle {
        objectName: "listAlert"
        visible: MyListPrompts.alertOpen
        anchors.centerIn: parent
        width: Math.min(parent.width * 0.9, MyScale.u(1200))
        height: alertColumn.implicitHeight + MyScale.u(80)
        radius: MyScale.r(40)
        color: MyThemeStore.theme.bottomSheetColor
        Column {
            id: alertColumn
            anchors.fill: parent
            anchors.margins: MyScale.u(40)
            spacing: MyScale.u(30)
            Text {
                width: parent.width
                text: MyListPrompts.alertTitle
                color: MyThemeStore.theme.textMainColor
                font.pixelSize: MyScale.u(55)
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                visible: text !== ""
                text: MyListPrompts.alertText
                color: MyThemeStore.theme.textCrossColor
                font.pixelSize: MyScale.u(40)
                wrapMode: Text.Wrap
                maximumLineCount: 12
                elide: Text.ElideRight
            }
            Row {
                anchors.right: parent.right
                spacing: MyScale.u(30)
                MyListKitBtn {
                    objectName: "alertCancel"
                    text: MyListPrompts.alertCancel
                    onTapped: MyListPrompts.answerAlert(false)
                }
                MyListKitBtn {
                    objectName: "alertConfirm"
                    text: MyListPrompts.alertConfirm
                    selected: true
                    onTapped: MyListPrompts.answerAlert(true)
                }
            }
        }
    }
}
