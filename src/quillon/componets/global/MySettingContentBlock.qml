import QtQuick
import Quillon

// A framed panel around one view: 50 units inside and outside by default, corners of
// 50, the panel colour (70 % over a window background). `inContent`: the in-content
// highlight colour. Put the view inside (the default property).
Item {
    id: root
    property var padding: [50, 50, 50, 50] // left, top, right, bottom in units
    property var margin: [50, 50, 50, 50]
    property real radius: 50
    property bool inContent: false
    property var color: null
    default property alias content: inner.data

    implicitWidth: MyScale.u(900)
    implicitHeight: (inner.childrenRect.height) + MyScale.u(padding[1] + padding[3] + margin[1] + margin[3])

    MyDecoration {
        id: frame
        x: MyScale.u(root.margin[0])
        y: MyScale.u(root.margin[1])
        width: root.width - MyScale.u(root.margin[0] + root.margin[2])
        height: root.height - MyScale.u(root.margin[1] + root.margin[3])
        decoration: {
            MyThemeStore.theme
            MyThemeStore.hasWindowBackground
            MyScale.factor
            return root.color !== null || root.inContent
                ? MyKit.blockDecoration(root.color !== null ? root.color : MyThemeStore.theme.bgColor, root.radius)
                : MyKit.contentPanelDecoration(root.radius)
        }
        Item {
            id: inner
            x: MyScale.u(root.padding[0])
            y: MyScale.u(root.padding[1])
            width: parent.width - MyScale.u(root.padding[0] + root.padding[2])
            height: parent.height - MyScale.u(root.padding[1] + root.padding[3])
        }
    }
}
