import QtQuick
import Quillon

// What a sheet shows inside its panel, by its kind: an alert (title, scrolling text,
// buttons), a list of rows, a content view under the standard title row, or the
// colour picker. MySheetLayer puts it in a modal Popup; the sheet gallery draws it
// in place. `sheet` is a MySheet of MySheets.
Item {
    id: root

    property MySheet sheet: null
    readonly property int kind: sheet ? sheet.kind : MySheet.Content
    readonly property bool dismissible: sheet ? sheet.enableDismissible : true
    // the alert's content box (largest and least height) in pixels
    readonly property var alertBox: { MyScale.factor; return MySheets.alertBox(MyThemeStore.viewHeight) }

    implicitWidth: MyScale.u(900)
    implicitHeight: kind === MySheet.Alert ? alertColumn.implicitHeight : MyScale.u(900)

    // the title row of content and list sheets, with its close tile when dismissible
    component TitleRow: Item {
        id: tr
        property bool centred: true
        property color tileColor
        implicitHeight: MyScale.u(72) + 2 * MyScale.u(50)
        MyTextInnerLine {
            // the title's own width (its marker stroke spans the item), within the room left
            readonly property real room: parent.width - (tr.centred ? 2 : 1) * MyScale.u(72 + 50 + 20)
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, room)
            x: tr.centred ? (parent.width - width) / 2 : MyScale.u(20)
            textAlign: tr.centred ? Text.AlignHCenter : Text.AlignLeft
            text: root.sheet ? root.sheet.title : ""
            rFontSize: 60
            sideSpacing: 20
        }
        Rectangle {
            visible: root.dismissible
            anchors.right: parent.right
            anchors.rightMargin: MyScale.u(tr.centred ? 50 : 0)
            anchors.verticalCenter: parent.verticalCenter
            width: MyScale.u(72)
            height: width
            radius: MyScale.r(18)
            color: tr.tileColor
            MyBtn {
                objectName: "sheetClose"
                anchors.centerIn: parent
                size: MyScale.u(72)
                svgName: "cancel"
                tapAction: () => MySheets.back()
            }
        }
    }

    // ---------------------------------------------------------------- alert
    Column {
        id: alertColumn
        objectName: "sheetAlert"
        visible: root.kind === MySheet.Alert
        x: MyScale.u(50)
        width: parent.width - 2 * MyScale.u(50)
        // the heading at its text's width, centred in its row: its marker stroke sits
        // under the text, not across the row or below it
        Item {
            width: parent.width
            height: alertTitle.implicitHeight + 2 * MyScale.u(50)
            MyTextInnerLine {
                id: alertTitle
                objectName: "sheetAlertTitle"
                width: Math.min(implicitWidth, parent.width - 2 * MyScale.u(50))
                anchors.centerIn: parent
                textAlign: Text.AlignHCenter
                text: root.sheet ? root.sheet.title : ""
                rFontSize: 60
                sideSpacing: 20
            }
        }
        Flickable {
            id: alertText
            width: parent.width
            readonly property bool empty: root.sheet ? root.sheet.contentStr === "" : true
            height: empty ? 0 : Math.max(root.alertBox.contentMin, Math.min(root.alertBox.contentMax, contentHeight))
            contentHeight: alertBody.implicitHeight
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            MyTextCross {
                id: alertBody
                width: alertText.width
                text: root.sheet ? root.sheet.contentStr : ""
                wrapMode: Text.Wrap
            }
        }
        Flow {
            objectName: "alertLinks"
            width: parent.width
            visible: root.sheet ? root.sheet.linkTexts.length > 0 : false
            height: visible ? implicitHeight + MyScale.u(40) : 0
            topPadding: MyScale.u(20)
            spacing: MyScale.u(20)
            Repeater {
                model: root.sheet ? root.sheet.linkTexts : []
                MyTextCross {
                    required property string modelData
                    required property int index
                    text: modelData
                    color: MyKit.accentChipColor
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.sheet.openLink(index) }
                }
            }
        }
        Item {
            objectName: "alertOption"
            visible: root.sheet ? root.sheet.optionText !== "" : false
            width: parent.width
            height: visible ? MyScale.u(200) : 0
            MyTextCross {
                anchors.left: parent.left
                anchors.right: optionSwitch.left
                anchors.rightMargin: MyScale.u(30)
                anchors.verticalCenter: parent.verticalCenter
                text: root.sheet ? root.sheet.optionText : ""
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            MySwitchBool {
                id: optionSwitch
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                value: root.sheet ? root.sheet.optionValue : false
                onChanged: v => root.sheet.optionValue = v
            }
            MyGestureDetector {
                anchors.left: parent.left
                anchors.right: optionSwitch.left
                height: parent.height
                onTapped: root.sheet.optionValue = !root.sheet.optionValue
            }
        }
        Item {
            width: parent.width
            height: MyScale.u(250)
            Row {
                anchors.centerIn: parent
                spacing: MyScale.u(50)
                MyBtn {
                    objectName: "alertCancel"
                    size: MyScale.u(144)
                    text: root.sheet ? root.sheet.textCancel : ""
                    shadow: true
                    isInContentBlock: true
                    tapAction: () => root.sheet.cancel()
                }
                MyBtn {
                    objectName: "alertConfirm"
                    visible: root.sheet ? root.sheet.hasConfirm : false
                    size: MyScale.u(144)
                    text: root.sheet && root.sheet.confirmBusy ? " … " : (root.sheet ? root.sheet.textConfirm : "")
                    selected: true
                    shadow: true
                    isInContentBlock: true
                    tapAction: () => root.sheet.confirm()
                }
            }
        }
    }

    // ---------------------------------------------------------------- list
    Column {
        visible: root.kind === MySheet.Select
        anchors.fill: parent
        anchors.margins: MyScale.u(50)
        spacing: MyScale.u(30)
        TitleRow {
            id: selectTitle
            width: parent.width
            height: MyScale.u(72)
            centred: false
            tileColor: MyThemeStore.theme.contentDecoration.contentListInnerColor
        }
        MyTextCross {
            visible: text !== ""
            width: parent.width
            text: root.sheet ? root.sheet.depict : ""
            wrapMode: Text.Wrap
        }
        MySettingList {
            width: parent.width
            height: parent.height - y
            isInContent: true
            controller: root.sheet && root.kind === MySheet.Select ? root.sheet.controller : null
            selectedRows: root.sheet ? root.sheet.selectedRows : []
        }
    }

    // ---------------------------------------------------------------- content
    Column {
        visible: root.kind === MySheet.Content
        anchors.fill: parent
        TitleRow {
            width: parent.width
            tileColor: MyThemeStore.theme.contentDecoration.contentListColor
        }
        MyTextCross {
            visible: text !== ""
            x: MyScale.u(50)
            width: parent.width - 2 * MyScale.u(50)
            bottomPadding: MyScale.u(20)
            text: root.sheet && root.kind === MySheet.Content ? root.sheet.depict : ""
            wrapMode: Text.Wrap
        }
        Loader {
            id: contentLoader
            width: parent.width
            height: parent.height - y - (confirmBtn.visible ? confirmBtn.height : 0) - MyScale.u(20)
            active: root.kind === MySheet.Content && root.sheet !== null && root.sheet.content.toString() !== ""
            Component.onCompleted: {
                if (active)
                    setSource(root.sheet.content, root.sheet.contentProperties)
            }
        }
        MyFullBtn {
            id: confirmBtn
            visible: root.sheet ? root.sheet.hasConfirm && root.kind === MySheet.Content : false
            width: parent.width
            text: root.sheet ? root.sheet.textConfirm : ""
            margin: [50, 50, 30, 30]
            tapAction: () => root.sheet.confirm()
        }
    }

    // ---------------------------------------------------------------- colour
    Column {
        visible: root.kind === MySheet.Color
        anchors.fill: parent
        TitleRow {
            width: parent.width
            tileColor: MyThemeStore.theme.contentDecoration.contentListColor
        }
        MyColorPicker {
            width: parent.width
            height: parent.height - y
            current: root.sheet && root.kind === MySheet.Color ? root.sheet.currentColor : "white"
            recentColors: root.sheet ? root.sheet.recentColors : []
            onPicked: c => root.sheet.pickColor(c)
        }
    }
}
