import QtQuick
import Quillon

// A button's content: icon and label in a row, or its loading animation while the
// action runs (cross-faded in 300 ms when animations reach Medium).
Item {
    id: root

    property real size: MyScale.u(MyBtnRules.defSize)
    property string svgName: ""
    property string svgImg: ""
    property string text: ""
    property color contentColor
    property bool isLoading: false
    property var labelStyle: null
    property real maxWidth: width

    readonly property bool hasIcon: svgName !== "" || svgImg !== ""
    readonly property bool animate: MyLayout.animated(MyLayout.Medium)

    Row {
        id: content
        objectName: "btnContent"
        anchors.centerIn: parent
        spacing: root.hasIcon && root.text !== "" ? MyScale.u(MyBtnRules.iconGap) : 0
        opacity: root.isLoading ? 0 : 1
        Behavior on opacity { enabled: root.animate; NumberAnimation { duration: 300 } }

        // an icon in the content colour, else a picture as it is: one painter, as rows of
        // lists make their buttons often
        MySvgPainter {
            visible: root.hasIcon
            width: root.size / 2
            height: root.size / 2
            anchors.verticalCenter: parent.verticalCenter
            source: root.svgName !== "" ? "svg/" + root.svgName : root.svgImg !== "" ? "svg/img/" + root.svgImg : ""
            tint: root.svgName !== "" ? MySvgPainter.SourceIn : MySvgPainter.None
            color: root.svgName !== "" ? root.contentColor : "transparent"
            cover: root.svgName !== ""
        }
        MyTextCross {
            visible: root.text !== ""
            text: root.text
            textStyle: root.labelStyle
            rFontSize: 45
            color: root.contentColor
            maximumLineCount: 1
            elide: Text.ElideRight
            width: Math.min(implicitWidth, Math.max(0, root.maxWidth
                - (root.hasIcon ? root.size / 2 + content.spacing : 0)))
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    // made only while it shows or fades: most buttons never load, and rows of lists
    // make their buttons often
    Loader {
        anchors.centerIn: parent
        opacity: root.isLoading ? 1 : 0
        Behavior on opacity { enabled: root.animate; NumberAnimation { duration: 300 } }
        active: opacity > 0
        visible: active
        sourceComponent: MyLoadingDots {
            objectName: "loading"
            kind: root.text === "" ? "rotating" : "wave"
            color: root.contentColor
            size: root.size
        }
    }
}
