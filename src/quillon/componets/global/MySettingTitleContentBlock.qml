import QtQuick
import Quillon

// A framed panel with a heading (and an optional picture and explanation) over its
// content (the default property): title, gap, explanation, gap, content.
Item {
    id: root
    property string title: ""
    property string explain: ""
    property string leaderSvgImg: ""
    property real space: 50
    default property alias content: inner.data

    implicitWidth: MyScale.u(900)
    implicitHeight: column.implicitHeight + MyScale.u(2 * 50 + 2 * 20)

    MyDecoration {
        x: MyScale.u(50)
        y: MyScale.u(20)
        width: root.width - MyScale.u(100)
        height: root.height - MyScale.u(40)
        decoration: {
            MyThemeStore.theme
            MyThemeStore.hasWindowBackground
            MyScale.factor
            return MyKit.contentPanelDecoration(50)
        }
        Column {
            id: column
            x: MyScale.u(50)
            y: MyScale.u(50)
            width: parent.width - MyScale.u(100)
            spacing: MyScale.u(root.space)
            MyTextInnerLine {
                width: Math.min(implicitWidth, parent.width)
                text: root.title
                rFontSize: 60
                sideSpacing: 20
                leaderSvgImg: root.leaderSvgImg
            }
            MyTextCross {
                visible: root.explain !== ""
                width: parent.width
                text: root.explain
                wrapMode: Text.Wrap
            }
            Item {
                id: inner
                width: parent.width
                height: childrenRect.height
            }
        }
    }
}
