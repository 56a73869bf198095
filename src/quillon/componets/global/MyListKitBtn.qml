import QtQuick
import Quillon

// The list framework's button: the kit's MyBtn for a text, a picture or an icon of the
// kit's set, with the same look as every other button; an icon the set lacks yet is
// drawn as a glyph. Selected or not, busy or not; without an action it is dimmed.
Item {
    id: root

    property string svgName: ""
    property string svgImg: ""
    property string text: ""
    property bool selected: false
    property bool shadow: text !== ""
    property bool busy: false
    property bool active: true
    property var color: null
    property real size: MyScale.u(110)

    signal tapped()

    // glyphs of the icons the set lacks
    readonly property var glyphs: ({
        doubleUp: "⇈", dotCircle: "◉", menu: "☰", sort: "≡", checkRect_l: "☑", checkRect_d: "☐",
        addition: "+", multi: "▤", top: "⤒", bottom: "⤓", up: "↑", down: "↓", target: "◎",
        subtract: "−", right: "✓", pointRight: "›"
    })
    readonly property bool useKit: !busy && (text !== "" || (svgImg !== "" ? MyKit.hasIcon("img/" + svgImg)
                                                                          : MyKit.hasIcon(svgName)))
    readonly property string label: busy ? "…" : (glyphs[svgName || svgImg] || "?")

    implicitHeight: size
    implicitWidth: useKit && kitBtn.item ? kitBtn.item.implicitWidth : size
    opacity: active ? 1 : 0.4

    // only the look in use is made: list rows make these buttons as they scroll in
    Loader {
        id: kitBtn
        active: root.useKit
        anchors.fill: parent
        sourceComponent: MyBtn {
            size: root.size
            svgName: root.text === "" && root.svgImg === "" ? root.svgName : ""
            svgImg: root.text === "" ? root.svgImg : ""
            text: root.text
            selected: root.selected
            shadow: root.shadow
            color: root.color
            tapAction: root.active ? function () { root.tapped() } : null
        }
    }
    Loader {
        active: !root.useKit
        anchors.fill: parent
        sourceComponent: Item {
            MyDecoration {
                anchors.fill: parent
                visible: root.shadow || root.selected
                decoration: {
                    MyScale.factor
                    const t = MyThemeStore.theme
                    return root.selected ? t.btnSelectedDecoration(root.height, root.width, MyBoxShape.Rectangle, false)
                                         : t.btnShadowDecoration(root.height, root.width, MyBoxShape.Rectangle, false)
                }
            }
            Text {
                anchors.centerIn: parent
                text: root.label
                textFormat: Text.PlainText
                color: root.color !== null ? root.color
                     : root.selected ? MyThemeStore.theme.btnSelectedColor : MyThemeStore.theme.iconColor
                font.pixelSize: root.size * 0.55
            }
            MouseArea {
                anchors.fill: parent
                enabled: root.active && !root.busy
                cursorShape: Qt.PointingHandCursor
                onClicked: root.tapped()
            }
        }
    }
}
