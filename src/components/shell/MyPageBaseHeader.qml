import QtQuick
import Quillon
import Wavenest.Shell

// The scaffolds' header: back, the playing song (its progress above its title), and
// a tap elsewhere opens the now-playing page.
Item {
    id: root

    property QtObject router: null

    height: MyScale.u(220)

    MyDecoration {
        x: MyScale.u(50)
        y: MyScale.u(20)
        width: parent.width - MyScale.u(100)
        height: MyScale.u(200)
        decoration: { MyThemeStore.theme; MyScale.factor; return MyKit.contentBlockDecoration() }

        MyGestureDetector {
            anchors.fill: parent
            onTapped: if (root.router) root.router.open("/musicWarp")
        }
        MyBtn {
            objectName: "backButton"
            x: MyScale.u(10)
            anchors.verticalCenter: parent.verticalCenter
            width: MyScale.u(128)
            svgName: "pointLeft_large"
            tapAction: function () { if (root.router) root.router.back() }
        }
        Column {
            x: MyScale.u(148)
            width: parent.width - MyScale.u(296)
            anchors.verticalCenter: parent.verticalCenter
            spacing: MyScale.u(20)
            AudioProgressBase {
                objectName: "headerProgress"
                width: parent.width
            }
            // name and artist keep clear of the floating cover in the middle
            AudioInfo {
                width: parent.width
            }
        }
    }
}
