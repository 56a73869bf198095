import QtQuick
import QtQuick.Controls
import Quillon

// The kit's text input in a themed block: label, hint, pattern (the text turns the
// error colour and `errText` shows while it does not match), a counter "n/limit" in
// UTF-16 units that only counts, and an optional button on the right (`rightBtn`,
// any item). The text lives in the caller's MyTextBox (`textObj`): read once at build,
// every change written back; `changed(text)` also fires once at build.
// maxLines: 1 one line, 0 unlimited. Giving the input the focus gives it to its field.
FocusScope {
    id: root

    property MyTextBox textObj: null
    property string labelText: ""
    property string hintText: ""
    property string errText: ""
    property string regex: ""
    property int countMaxLimit: -1
    // a length range in UTF-16 units, checked with the pattern; -1: no bound
    property int lengthMin: -1
    property int lengthMax: -1
    property int maxLines: 1
    property bool isObscure: false
    property bool isInContent: false
    property var margin: [30, 30, 30, 30] // left, top, right, bottom in units
    property Component rightBtn: null
    // a tap that gives the one-line input focus selects its whole text (typing replaces it)
    property bool selectAllOnFocusTap: false
    signal changed(string text)
    signal submitted(string text)
    signal editingComplete()
    signal inputTapped()

    readonly property alias isFormat: base.isFormat
    readonly property real textSize: MyScale.u(42)
    readonly property color textColor: base.isFormat ? MyThemeStore.theme.textMainColor : MyThemeStore.theme.errorColor

    MyInputBase {
        id: base
        textObj: root.textObj
        regex: root.regex
        countMaxLimit: root.countMaxLimit
        lengthMin: root.lengthMin
        lengthMax: root.lengthMax
        onEdited: text => root.changed(text)
    }

    implicitWidth: MyScale.u(900)
    implicitHeight: block.height + MyScale.u(margin[1] + margin[3])

    MyDecoration {
        id: block
        x: MyScale.u(root.margin[0])
        y: MyScale.u(root.margin[1])
        width: root.width - MyScale.u(root.margin[0] + root.margin[2])
        height: Math.max(MyScale.u(200), column.implicitHeight + 2 * MyScale.u(30))
        decoration: { MyThemeStore.theme; MyScale.factor; return MyThemeStore.theme.inputDecoration(MyScale.u(200), root.isInContent) }

        // the whole block takes the caret, its label line and margins too (the text
        // line above this takes its own presses)
        MouseArea {
            objectName: "inputBlockArea"
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            onPressed: {
                const field = root.maxLines === 1 ? one : many
                if (!field.activeFocus) {
                    field.forceActiveFocus()
                    field.cursorPosition = field.length
                }
                root.inputTapped()
            }
        }

        Row {
            x: MyScale.u(30)
            y: MyScale.u(30)
            width: parent.width - 2 * MyScale.u(30)
            height: parent.height - 2 * MyScale.u(30)
            spacing: MyScale.u(20)
            Column {
                id: column
                width: parent.width - (btn.item ? btn.item.width + parent.spacing : 0)
                anchors.verticalCenter: parent.verticalCenter
                MyTextCross {
                    visible: root.labelText !== ""
                    text: root.labelText
                    rFontSize: 36
                }
                TextField {
                    id: one
                    visible: root.maxLines === 1
                    focus: visible
                    width: parent.width
                    padding: 0
                    background: null
                    text: base.initialText
                    placeholderText: root.hintText
                    placeholderTextColor: MyThemeStore.theme.textCrossColor
                    color: root.textColor
                    font.pixelSize: root.textSize
                    echoMode: root.isObscure ? TextInput.Password : TextInput.Normal
                    passwordCharacter: "•"
                    selectByMouse: true
                    // the whole-text selection made at start shows only once the field has the caret
                    selectionColor: activeFocus ? palette.highlight : "transparent"
                    selectedTextColor: activeFocus ? palette.highlightedText : color
                    onTextEdited: base.flushInput(text)
                    onAccepted: { root.submitted(text); root.editingComplete() }
                    onPressed: {
                        if (root.selectAllOnFocusTap && !activeFocus)
                            Qt.callLater(selectAll)
                        root.inputTapped()
                    }
                    Component.onCompleted: if (visible) select(text.length, 0)
                }
                TextArea {
                    id: many
                    visible: root.maxLines !== 1
                    focus: visible
                    width: parent.width
                    padding: 0
                    background: null
                    text: base.initialText
                    placeholderText: root.hintText
                    placeholderTextColor: MyThemeStore.theme.textCrossColor
                    color: root.textColor
                    font.pixelSize: root.textSize
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    height: root.maxLines > 1 ? Math.min(implicitHeight, root.maxLines * root.textSize * 1.4) : implicitHeight
                    onTextChanged: if (text !== base.textObj?.value) base.flushInput(text)
                    onPressed: root.inputTapped()
                }
                Item {
                    width: parent.width
                    height: err.visible || counter.visible ? err.implicitHeight : 0
                    MyTextCross {
                        id: err
                        visible: !base.isFormat && root.errText !== ""
                        text: root.errText
                        color: MyThemeStore.theme.errorColor
                        rFontSize: 36
                    }
                    MyTextCross {
                        id: counter
                        visible: root.countMaxLimit >= 0
                        anchors.right: parent.right
                        text: base.counterText
                        rFontSize: 36
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
            }
            Loader {
                id: btn
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.rightBtn
            }
        }
    }
}
