import QtQuick
import Quillon

// A button across the full width, 144 units high, its label spaced out. With a
// decoration it gets rounded corners of 48 units and its margin; without one it has
// no margin.
Item {
    id: root

    property bool isInContentBlock: false
    property real size: MyScale.u(MyBtnRules.fullSize)
    property string svgName: ""
    property string svgImg: ""
    property string text: ""
    property bool selected: true
    property bool shadow: true
    property var tapAction: null
    property MyAsyncTap asyncTap: null
    property var color: null
    property int rLetterSpacing: 10
    property var margin: [30, 30, 50, 50] // left, right, bottom, top in units

    readonly property bool hasIcon: svgName !== "" || svgImg !== ""
    readonly property bool hasTap: tapAction !== null || asyncTap !== null
    readonly property bool isLoading: asyncTap !== null && asyncTap.isLoading
    readonly property color contentColor: {
        MyThemeStore.theme
        return MyBtnRules.contentColor(root.selected, root.shadow, root.hasTap, root.color)
    }
    readonly property var decoration: {
        MyThemeStore.theme
        MyScale.factor
        // the width it has with a decoration, that is with its margin
        return MyBtnRules.fullDecoration(root.size, root.width - MyScale.u(root.margin[0] + root.margin[1]),
            root.selected, root.shadow, root.isInContentBlock)
    }
    readonly property real m: decoration ? 1 : 0

    function tap() {
        if (root.asyncTap !== null)
            root.asyncTap.trigger()
        else if (root.tapAction !== null)
            root.tapAction()
    }

    implicitWidth: MyScale.u(600)
    implicitHeight: size + m * MyScale.u(margin[2] + margin[3])

    MyDecoration {
        id: frame
        x: root.m * MyScale.u(root.margin[0])
        y: root.m * MyScale.u(root.margin[3])
        width: root.width - root.m * MyScale.u(root.margin[0] + root.margin[1])
        height: root.size
        decoration: root.decoration

        MyBtnContent {
            anchors.fill: parent
            size: root.size
            svgName: root.svgName
            svgImg: root.svgImg
            text: root.text
            contentColor: root.contentColor
            isLoading: root.isLoading
            maxWidth: width - MyScale.u(60)
            labelStyle: {
                MyThemeStore.theme
                MyScale.factor
                return MyText.crossStyle({ color: root.contentColor, rFontSize: 50,
                    letterSpacing: MyScale.u(root.rLetterSpacing) })
            }
        }

        MyGestureDetector {
            anchors.fill: parent
            enabled: root.hasTap && root.enabled
            onTapped: root.tap()
        }
    }
}
