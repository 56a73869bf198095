import QtQuick
import QtQuick.Controls

// Shown instead of the application when start-up failed. Nothing here acts.
ApplicationWindow {
    id: win
    property string error
    property string stackTrace

    title: "塔文"
    visible: false

    ListView {
        id: list
        objectName: "errorList"
        anchors.fill: parent
        model: [
            { text: "我们遇到了严重错误，请反馈开发者解决。", height: 100 },
            { text: "请把下面的错误信息和文档目录下 wavenest/log 中的日志文件一同发给开发者。", height: 150 },
            { text: win.error, height: 0 },
            { text: "", height: 30 },
            { text: win.stackTrace, height: 0 }
        ]
        delegate: Item {
            required property var modelData
            width: ListView.view.width
            height: modelData.height > 0 ? modelData.height : label.implicitHeight
            Label {
                id: label
                anchors.fill: parent
                text: parent.modelData.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
