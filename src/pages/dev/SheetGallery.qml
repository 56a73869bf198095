import QtQuick
import Quillon

// One kind of sheet drawn in place in both shapes: on the left in a tall view (the
// column layout: full width on the bottom edge, top corners curved), on the right in
// a wide view (the row layout: a card 50 units above the bottom). For looking at the
// sheets without opening them.
Rectangle {
    id: page

    // MySheet.Kind: Content 0, Alert 1, Select 2, Color 3
    property int kind: MySheet.Alert
    property QtObject router
    property string routeName
    property var routeArgument

    // a content sheet of this view instead (the sleep timer's, say), drawn in each shape
    property url content: ""
    property string contentTitle: ""
    // values for the content view besides its shape
    property var contentProperties: ({})
    readonly property bool ownContent: content.toString() !== ""
    readonly property MySheet sample: MySheets.sample(kind)

    color: MyThemeStore.themeData.scaffoldBackgroundColor
    implicitWidth: MyScale.u(2600)
    implicitHeight: MyScale.u(1400)

    component View: Rectangle {
        id: view
        property bool column: true
        readonly property MySheet shown: page.ownContent
            ? MySheets.sampleContent(page.contentTitle, page.content,
                Object.assign({ isColumn: view.column }, page.contentProperties)) : page.sample
        color: MyThemeStore.themeData.scaffoldBackgroundColor
        border.color: MyThemeStore.theme.textCrossColor
        clip: true
        MyTextCross { x: MyScale.u(30); y: MyScale.u(30); text: view.column ? "纵向布局" : "横向布局" }
        Rectangle { anchors.fill: parent; color: MyThemeStore.theme.barrierColor }
        Item {
            readonly property bool isAlert: page.kind === MySheet.Alert
            readonly property real full: page.kind === MySheet.Color ? 0.9 : 0.7
            width: view.column ? (isAlert ? view.width - 2 * MyScale.u(50) : view.width)
                               : (isAlert ? Math.max(view.width * 0.6, Math.min(view.width * 0.9, panel.implicitWidth)) : view.width * 0.9)
            height: isAlert ? Math.min(panel.implicitHeight, view.height * 0.9) : view.height * full
            x: (view.width - width) / 2
            y: view.height - height - (view.column && !isAlert ? 0 : MyScale.u(50))
            MySheetFrame {
                anchors.fill: parent
                color: view.shown.color
                squareBottom: view.column && !parent.isAlert
            }
            MySheetPanel {
                id: panel
                anchors.fill: parent
                clip: true
                sheet: view.shown
            }
        }
    }

    Row {
        anchors.fill: parent
        anchors.margins: MyScale.u(30)
        spacing: MyScale.u(30)
        View {
            column: true
            height: parent.height
            width: height * 0.56
        }
        View {
            column: false
            height: parent.height * 0.75
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - x
        }
    }
}
