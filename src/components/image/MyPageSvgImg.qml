import QtQuick
import Quillon
import Wavenest.Shell

// The framed illustration of informational pages: a picture of the kit's set inside
// the theme's picture frame, centred in the space it is given.
Item {
    id: root

    property string svgName: ""
    // logical pixels, from the view's size
    readonly property real side: WvnImages.pageSvgSide(MyThemeStore.viewWidth, MyThemeStore.viewHeight)

    implicitWidth: side
    implicitHeight: side

    MyImage {
        anchors.centerIn: parent
        width: root.side
        height: root.side
        borderRadius: WvnImages.pageSvgRadius(root.side) / MyScale.u(1)
        padding: 0
        enableImageForegroundColor: true
        showDefStyle: true
        fallbackBuilder: Component {
            Item {
                MySvgImage {
                    anchors.fill: parent
                    anchors.margins: MyScale.u(30)
                    size: width
                    name: root.svgName
                }
            }
        }
    }
}
