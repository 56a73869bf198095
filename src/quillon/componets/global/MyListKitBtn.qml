import QtQuick
import Quillon

// A stand-in for the kit's button until it lands on main: an icon (by kit name),
// a picture name or a text, selected or not, busy or not. Sizes and colours come
// from the theme records; a button without an action is drawn dimmed.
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

    // the kit's icons as glyphs until the icon set is here
    readonly property var glyphs: ({
        doubleUp: "⇈", dotCircle: "◉", menu: "☰", sort: "≡", checkRect_l: "☑", checkRect_d: "☐",
        addition: "+", multi: "▤", top: "⤒", bottom: "⤓", up: "↑", down: "↓", target: "◎",
        subtract: "−", right: "✓", pointRight: "›"
    })
    readonly property string label: busy ? "…" : text !== "" ? text : (glyphs[svgName || svgImg] || "?")

    implicitHeight: size
    implicitWidth: text !== "" ? caption.implicitWidth + size * 0.6 : size
    opacity: active ? 1 : 0.4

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
        id: caption
        anchors.centerIn: parent
        text: root.label
        color: root.color !== null ? root.color
             : root.selected ? MyThemeStore.theme.btnSelectedColor : MyThemeStore.theme.iconColor
        font.pixelSize: root.text !== "" ? root.size * 0.4 : root.size * 0.55
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.active && !root.busy
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
