import QtQuick
import Quillon

// The kit's button. Its width, content colour and decoration follow MyBtnRules: a
// button with no action (tapAction or asyncTap) is drawn disabled and takes no taps.
// asyncTap (a MyAsyncTap) shows the loading animation while its action runs and
// refuses taps meanwhile.
Item {
    id: root

    property bool isInContentBlock: false
    property real size: MyScale.u(MyBtnRules.defSize)
    property string svgName: ""
    property string svgImg: ""
    property string text: ""
    property bool selected: false
    property bool shadow: false
    property var tapAction: null
    property MyAsyncTap asyncTap: null
    property var color: null

    readonly property bool hasIcon: svgName !== "" || svgImg !== ""
    readonly property bool hasTap: tapAction !== null || asyncTap !== null
    readonly property bool isLoading: asyncTap !== null && asyncTap.isLoading
    readonly property color contentColor: {
        MyThemeStore.theme
        return MyBtnRules.contentColor(root.selected, root.shadow, root.hasTap, root.color)
    }

    function tap() {
        if (root.asyncTap !== null)
            root.asyncTap.trigger()
        else if (root.tapAction !== null)
            root.tapAction()
    }

    implicitHeight: size
    implicitWidth: { MyScale.factor; return MyBtnRules.width(root.size, root.hasIcon, root.shadow, root.text) }

    MyDecoration {
        anchors.fill: parent
        decoration: {
            MyThemeStore.theme
            MyScale.factor
            return MyBtnRules.decoration(root.height, root.width, root.selected, root.shadow, root.isInContentBlock)
        }
    }

    MyBtnContent {
        anchors.fill: parent
        size: root.size
        svgName: root.svgName
        svgImg: root.svgImg
        text: root.text
        contentColor: root.contentColor
        isLoading: root.isLoading
    }

    MyGestureDetector {
        anchors.fill: parent
        enabled: root.hasTap && root.enabled
        onTapped: root.tap()
    }
}
