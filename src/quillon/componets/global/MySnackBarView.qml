import QtQuick
import Quillon

// One snack bar: an optional pulsing icon, the title, the message when there is
// one, and an optional button at the end.
MyDecoration {
    id: root

    property string title
    property string message
    property string icon: ""
    property string buttonText: ""

    signal buttonPressed()

    implicitHeight: Math.max(texts.implicitHeight, button.visible ? button.height : 0) + MyScale.u(50)
    decoration: { MyScale.factor; return MyKit.snackBarDecoration() }

    MySvg {
        id: lead
        visible: root.icon !== ""
        x: MyScale.u(50)
        anchors.verticalCenter: parent.verticalCenter
        name: root.icon
        size: MyScale.u(72)
        color: MyThemeStore.theme.accentColor
        SequentialAnimation on opacity {
            running: lead.visible
            loops: Animation.Infinite
            NumberAnimation { from: 1; to: 0.4; duration: 700 }
            NumberAnimation { from: 0.4; to: 1; duration: 700 }
        }
    }
    Column {
        id: texts
        anchors.verticalCenter: parent.verticalCenter
        x: MyScale.u(50) + (lead.visible ? lead.width + MyScale.u(30) : 0)
        width: parent.width - x - MyScale.u(50) - (button.visible ? button.width + MyScale.u(30) : 0)
        MyTextMain {
            width: parent.width
            text: root.title
            maximumLineCount: 1
            horizontalAlignment: Text.AlignHCenter
        }
        MyTextMain {
            visible: root.message !== ""
            width: parent.width
            text: root.message
            textStyle: { MyThemeStore.theme; MyScale.factor; return MyText.mainStyle({ rFontSize: 42, fontWeight: 400 }) }
            maximumLineCount: 1
            horizontalAlignment: Text.AlignHCenter
        }
    }
    MyBtn {
        id: button
        visible: root.buttonText !== ""
        anchors.right: parent.right
        anchors.rightMargin: MyScale.u(50)
        anchors.verticalCenter: parent.verticalCenter
        text: root.buttonText
        shadow: true
        size: MyScale.u(100)
        tapAction: () => root.buttonPressed()
    }
}
