import QtQuick
import Quillon
import Wavenest.Shell

// "libmpv 控制台": a property name and a value sent to the running player, over a
// log of the sends. A tall view stacks the log over the inputs; a wide one puts the
// inputs on the left and the log on the right.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "libmpv 控制台"

    required property LibmpvConsole pageState

    component LogBlock: MyDecoration {
        id: logBlock
        property LibmpvConsole ctl: null
        decoration: { MyThemeStore.theme; MyScale.factor; return MyKit.contentBlockDecoration() }
        Flickable {
            id: logView
            objectName: "consoleLog"
            anchors.fill: parent
            anchors.margins: MyScale.u(30)
            contentHeight: logText.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            MyTextCross {
                id: logText
                width: logView.width
                text: logBlock.ctl ? logBlock.ctl.log : ""
                wrapMode: Text.Wrap
                elide: Text.ElideNone
                horizontalAlignment: Text.AlignLeft
            }
            NumberAnimation {
                id: toEnd
                target: logView
                property: "contentY"
                duration: 100
                easing.type: Easing.Linear
            }
            Connections {
                target: logBlock.ctl
                function onScrollToEndRequested() {
                    toEnd.to = Math.max(0, logView.contentHeight - logView.height)
                    toEnd.restart()
                }
            }
        }
    }

    component InputBlock: Column {
        id: inputBlock
        property LibmpvConsole ctl: null
        property bool reload: false
        spacing: MyScale.u(20)
        bottomPadding: MyScale.u(30)
        // the inputs read their boxes once: build them again after a send emptied them
        Connections {
            target: inputBlock.ctl
            function onSent() {
                inputBlock.reload = true
                inputBlock.reload = false
            }
        }
        Flickable {
            width: parent.width
            height: MyScale.u(200)
            contentWidth: buttons.width + MyScale.u(100)
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: buttons
                x: MyScale.u(50)
                height: parent.height
                spacing: MyScale.u(50)
                MyBtn {
                    objectName: "consoleSend"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "  发送  "
                    shadow: true
                    tapAction: () => inputBlock.ctl.send()
                }
                MyBtn {
                    objectName: "consoleClear"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "  清空  "
                    shadow: true
                    tapAction: () => inputBlock.ctl.clear()
                }
            }
        }
        Loader {
            id: keyLoader
            width: parent.width
            active: inputBlock.ctl !== null && !inputBlock.reload
            sourceComponent: MyInput {
                objectName: "consoleKey"
                labelText: "key"
                textObj: inputBlock.ctl.key
                onSubmitted: inputBlock.ctl.send()
            }
        }
        Loader {
            id: valueLoader
            width: parent.width
            active: inputBlock.ctl !== null && !inputBlock.reload
            sourceComponent: MyInput {
                objectName: "consoleValue"
                labelText: "value"
                textObj: inputBlock.ctl.value
                onSubmitted: inputBlock.ctl.send()
            }
        }
    }

    body: Component {
        MyAdaptiveVHLayout {
            bodyRatio: 0.5
            columnBody: Component {
                Column {
                    LogBlock {
                        ctl: page.pageState
                        x: MyScale.u(30)
                        width: parent.width - MyScale.u(60)
                        height: parent.height - inputs.height
                    }
                    InputBlock {
                        id: inputs
                        ctl: page.pageState
                        width: parent.width
                    }
                }
            }
            rowBody: Component {
                Item {
                    InputBlock {
                        ctl: page.pageState
                        width: parent.width
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            rowSBody: Component {
                Item {
                    LogBlock {
                        ctl: page.pageState
                        anchors.fill: parent
                        anchors.margins: MyScale.u(30)
                    }
                }
            }
        }
    }
}
