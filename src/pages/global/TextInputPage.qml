import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// "/global/textInput": a title, a tip and an input over the caller's text box; confirm
// hands the record to the caller's callback, which checks the text and closes the page.
Item {
    id: page

    property QtObject router
    property string routeName
    property var routeArgument

    readonly property var arg: page.ctrl.pageArg
    readonly property bool landscape: !MyLayout.isColumn
    readonly property real bodyUnits: height / Math.max(MyScale.u(1), 0.0001)

    required property TextInputPage pageState
    readonly property TextInputPage ctrl: pageState
    Component.onCompleted: page.pageState.routeArgument = page.routeArgument

    // the input takes the focus a moment after the page shows, unless the page has
    // been left by then
    WvnPageStack.onDeactivating: focusTimer.stop()
    Timer {
        id: focusTimer
        interval: 200
        running: true
        onTriggered: { input.forceActiveFocus(); input.selectAll() }
    }

    Rectangle {
        anchors.fill: parent
        color: MyThemeStore.theme.barrierColor
    }

    Component {
        id: titleBlock
        Column {
            MyTextMain {
                width: parent.width
                height: MyScale.u(80)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                maximumLineCount: 1
                text: page.arg.title
            }
            MyTextCross {
                width: parent.width
                height: MyScale.u(80)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                maximumLineCount: 2
                wrapMode: Text.Wrap
                text: page.arg.tip
            }
            MyTextCross {
                width: parent.width
                height: MyScale.u(80)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                maximumLineCount: 1
                text: page.arg.noteText
            }
        }
    }

    Component {
        id: buttonRow
        Item {
            height: MyScale.u(180)
            Row {
                anchors.centerIn: parent
                spacing: MyScale.u(120)
                MyBtn {
                    objectName: "cancelButton"
                    text: "  取消  "
                    shadow: true
                    tapAction: function () { page.ctrl.cancel() }
                }
                Item {
                    width: confirm.width
                    height: confirm.height
                    MyBtn {
                        id: confirm
                        objectName: "confirmButton"
                        text: page.ctrl.busy ? "" : "  确定  "
                        selected: true
                        shadow: true
                        tapAction: function () { page.ctrl.confirm() }
                    }
                    MyLoadingDots {
                        anchors.centerIn: parent
                        visible: page.ctrl.busy
                    }
                }
            }
        }
    }

    // the panel: the upper half of a tall portrait view (its lower half closes the
    // page), the whole view otherwise
    Rectangle {
        id: panel
        readonly property bool closeArea: page.ctrl.hasCloseArea(page.bodyUnits, page.landscape)
        x: page.landscape ? 0 : MyScale.u(50)
        y: page.landscape ? 0 : MyScale.u(50)
        width: page.width - 2 * x
        height: (closeArea ? page.height / 2 : page.height) - 2 * y
        radius: page.landscape ? 0 : MyScale.u(50)
        color: MyThemeStore.theme.bgColor

        Column {
            id: left
            x: 0
            y: MyScale.u(30)
            width: page.landscape ? panel.width / 2 : panel.width
            visible: true
            Loader {
                width: parent.width
                active: page.ctrl.showTitleBlock(page.bodyUnits, page.landscape)
                sourceComponent: titleBlock
            }
        }
        Loader {
            id: buttons
            width: left.width
            anchors.bottom: parent.bottom
            anchors.bottomMargin: page.landscape ? MyScale.u(30) : 0
            sourceComponent: buttonRow
        }

        // the input: the right half in landscape, between the title and the buttons in portrait
        Rectangle {
            id: inputArea
            x: (page.landscape ? panel.width / 2 : 0) + MyScale.u(30)
            y: (page.landscape ? 0 : left.y + left.height) + MyScale.u(50)
            width: (page.landscape ? panel.width / 2 : panel.width) - MyScale.u(60)
            height: (page.landscape ? panel.height : buttons.y - left.y - left.height) - MyScale.u(100)
            radius: MyScale.u(30)
            color: MyThemeStore.themeData.scaffoldBackgroundColor

            TapHandler { onTapped: input.forceActiveFocus() }
            ScrollView {
                anchors.fill: parent
                anchors.margins: MyScale.u(20)
                TextArea {
                    id: input
                    objectName: "textInput"
                    text: page.arg.bindStr ? page.arg.bindStr.value : ""
                    onTextChanged: if (page.arg.bindStr && page.arg.bindStr.value !== text) page.arg.bindStr.value = text
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    color: MyThemeStore.theme.textMainColor
                    selectionColor: MyThemeStore.theme.accentColor
                    font.pixelSize: MyScale.u(48)
                    background: null
                    Keys.onPressed: (event) => {
                        // with a line limit, Enter confirms once the limit is reached
                        if (page.arg.maxLines > 0 && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                && input.lineCount >= page.arg.maxLines) {
                            event.accepted = true
                            page.ctrl.confirm()
                        }
                    }
                }
            }
        }
    }

    MouseArea {
        objectName: "closeArea"
        visible: panel.closeArea
        y: page.height / 2
        width: page.width
        height: page.height / 2
        onClicked: page.ctrl.cancel()
    }
}
