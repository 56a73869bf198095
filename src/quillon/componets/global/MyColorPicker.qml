import QtQuick
import QtQuick.Controls
import Quillon

// The colour sheet's picker: the current colour, its code (editable), an opacity
// track, and two pages: "推荐" (the primary colours and their shades) and
// "自定义选色盘" (hue by saturation). Every change reports `picked` at once.
Flickable {
    id: root

    property color current: "#FF66CCFF"
    property var recentColors: []
    property int page: 0
    signal picked(color c)

    readonly property var primaries: ["#F44336", "#E91E63", "#9C27B0", "#673AB7", "#3F51B5", "#2196F3",
        "#03A9F4", "#00BCD4", "#009688", "#4CAF50", "#8BC34A", "#CDDC39", "#FFEB3B", "#FFC107",
        "#FF9800", "#FF5722", "#795548", "#9E9E9E", "#607D8B", "#000000"]
    readonly property real swatch: MyScale.u(200)

    function pickRgb(c) { root.picked(Qt.rgba(c.r, c.g, c.b, root.current.a)) }

    implicitWidth: MyScale.u(900)
    implicitHeight: MyScale.u(900)
    contentHeight: body.height + MyScale.u(100)
    clip: true
    boundsBehavior: Flickable.DragAndOvershootBounds

    Column {
        id: body
        x: MyScale.u(50)
        width: root.width - 2 * MyScale.u(50)
        spacing: MyScale.u(40)

        Row {
            spacing: MyScale.u(40)
            Rectangle {
                width: root.swatch
                height: width
                radius: MyScale.r(50)
                color: root.current
                border.color: MyThemeStore.theme.textCrossColor
                border.width: 1
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: MyScale.u(20)
                MyInput {
                    width: MyScale.u(520)
                    margin: [0, 0, 0, 0]
                    isInContent: true
                    textObj: MyTextBox { value: root.current.toString().toUpperCase() }
                    regex: "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"
                    onChanged: text => {
                        if (/^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/.test(text) && Qt.color(text) !== root.current)
                            root.picked(Qt.color(text))
                    }
                }
                MyTextCross { text: "不透明度 " + Math.round(root.current.a * 100) + "%"; rFontSize: 40 }
            }
        }
        Slider {
            width: parent.width
            from: 0
            to: 1
            value: root.current.a
            onMoved: root.picked(Qt.rgba(root.current.r, root.current.g, root.current.b, value))
        }
        MySelectTextLineList {
            width: parent.width
            values: [0, 1]
            selected: root.page
            toName: v => v === 0 ? "推荐" : "自定义选色盘"
            onTap: v => root.page = v
        }
        Flow {
            visible: root.page === 0
            width: parent.width
            spacing: MyScale.u(30)
            Repeater {
                model: root.recentColors.concat(root.primaries)
                Rectangle {
                    required property var modelData
                    width: root.swatch
                    height: width
                    radius: MyScale.r(50)
                    color: modelData
                    MyGestureDetector { anchors.fill: parent; onTapped: root.pickRgb(parent.color) }
                }
            }
        }
        Rectangle {
            id: wheel
            visible: root.page === 1
            width: parent.width
            height: Math.min(width, MyScale.u(800))
            radius: MyScale.r(50)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: "#FF0000" }
                GradientStop { position: 0.17; color: "#FFFF00" }
                GradientStop { position: 0.33; color: "#00FF00" }
                GradientStop { position: 0.5; color: "#00FFFF" }
                GradientStop { position: 0.67; color: "#0000FF" }
                GradientStop { position: 0.83; color: "#FF00FF" }
                GradientStop { position: 1.0; color: "#FF0000" }
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#00FFFFFF" }
                    GradientStop { position: 1.0; color: "#FFFFFFFF" }
                }
            }
            MouseArea {
                anchors.fill: parent
                function pick(mouse) {
                    const h = Math.max(0, Math.min(0.999, mouse.x / width))
                    const s = 1 - Math.max(0, Math.min(1, mouse.y / height))
                    root.pickRgb(Qt.hsva(h, s, 1, 1))
                }
                onPressed: mouse => pick(mouse)
                onPositionChanged: mouse => pick(mouse)
            }
        }
    }
}
