import QtQuick
import Quillon

// A button, an input and list rows drawn with the kit's decoration item in the
// current theme, outside and inside a content block.
Window {
    id: win

    property string themeName
    readonly property var t: MyThemeStore.theme
    readonly property real btn: MyScale.u(128)
    readonly property real inputHeight: MyScale.u(200) * 0.6
    readonly property real font: MyScale.u(40)

    width: 640
    height: 720
    visible: true
    color: MyThemeStore.themeData.scaffoldBackgroundColor

    component Label: Text {
        color: win.t.textMainColor
        font.pixelSize: win.font
        font.bold: true
    }

    Column {
        x: 32
        y: 24
        spacing: 28

        Label { text: win.themeName }

        Row {
            spacing: 36
            MyDecoration {
                width: win.btn * 3
                height: win.btn
                decoration: win.t.btnShadowDecoration(height, width, MyBoxShape.Rectangle, false)
                Label { anchors.centerIn: parent; text: "播放全部"; color: win.t.btnShadowColor }
            }
            MyDecoration {
                width: win.btn
                height: win.btn
                decoration: win.t.btnShadowDecoration(height, width, MyBoxShape.Circle, false)
                Label { anchors.centerIn: parent; text: "▶"; color: win.t.btnShadowColor }
            }
            MyDecoration {
                width: win.btn * 2.5
                height: win.btn
                decoration: win.t.btnSelectedDecoration(height, width, MyBoxShape.Rectangle, false)
                Label { anchors.centerIn: parent; text: "已选中"; color: win.t.btnSelectedColor }
            }
        }

        MyDecoration {
            width: 480
            height: win.inputHeight
            decoration: win.t.inputDecoration(height, false)
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                text: "搜索歌曲、歌手、专辑"
                color: win.t.textCrossColor
                font.pixelSize: win.font
            }
        }

        Column {
            spacing: 8
            Repeater {
                model: [["晴天", "周杰伦 · 叶惠美", true], ["七里香", "周杰伦 · 七里香", false], ["稻香", "周杰伦 · 魔杰座", false]]
                MyDecoration {
                    required property var modelData
                    width: 560
                    height: 64
                    decoration: win.t.listItemDecoration(modelData[2])
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 20
                        Label { text: modelData[0] }
                        Text { text: modelData[1]; color: win.t.textCrossColor; font.pixelSize: win.font * 0.7 }
                    }
                }
            }
        }

        // inside a content block the tavrin and simplicity looks drop their shadows
        Rectangle {
            width: 560
            height: win.btn + win.inputHeight + 60
            radius: MyScale.r(30)
            color: win.t.contentDecoration.contentBlockColor
            Column {
                x: 20
                y: 20
                spacing: 20
                Row {
                    spacing: 24
                    MyDecoration {
                        width: win.btn * 3
                        height: win.btn
                        decoration: win.t.btnShadowDecoration(height, width, MyBoxShape.Rectangle, true)
                        Label { anchors.centerIn: parent; text: "取消"; color: win.t.btnShadowColor }
                    }
                    MyDecoration {
                        width: win.btn
                        height: win.btn
                        decoration: win.t.iconDecoration.photoCircleDecoration(width)
                    }
                }
                MyDecoration {
                    width: 480
                    height: win.inputHeight
                    decoration: win.t.inputDecoration(height, true)
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 16
                        text: "歌单名称"
                        color: win.t.textCrossColor
                        font.pixelSize: win.font
                    }
                }
            }
        }
    }
}
