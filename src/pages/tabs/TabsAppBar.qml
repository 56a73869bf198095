import QtQuick
import Quillon
import Wavenest.Shell

// The tabs page's app bar: the drawer button, the search capsule and the notice button.
Item {
    id: root

    signal openRoute(string name)

    height: MyScale.u(200)

    MyBtn {
        id: drawerBtn
        anchors.left: parent.left
        anchors.leftMargin: MyScale.u(50)
        anchors.verticalCenter: parent.verticalCenter
        size: MyScale.u(120)
        svgName: "list"
        tapAction: function () { TabsPageState.toggleDrawer() }
    }

    MyDecoration {
        id: search
        objectName: "searchBar"
        anchors.left: drawerBtn.right
        anchors.right: noticeBtn.left
        anchors.margins: MyScale.u(40)
        anchors.verticalCenter: parent.verticalCenter
        height: root.height - MyScale.u(60)
        // no search page built: no capsule leading to nothing
        visible: TabsPageState.canSearch
        decoration: { MyThemeStore.theme; MyScale.factor; return MyThemeStore.theme.inputDecoration(height, false) }

        Row {
            anchors.centerIn: parent
            spacing: MyScale.u(20)
            MySvg {
                anchors.verticalCenter: parent.verticalCenter
                name: "search_l"
                size: MyScale.u(50)
            }
            MyTextCross {
                anchors.verticalCenter: parent.verticalCenter
                text: "搜索"
                rFontSize: 45
                maximumLineCount: 1
            }
        }
        MyGestureDetector {
            anchors.fill: parent
            onTapped: root.openRoute("/search")
        }
    }

    MyBtn {
        id: noticeBtn
        anchors.right: parent.right
        anchors.rightMargin: MyScale.u(50)
        anchors.verticalCenter: parent.verticalCenter
        size: MyScale.u(120)
        svgName: "tip_d"
        objectName: "noticeBtn"
        selected: WvnNoticeButton.unread
        shadow: WvnNoticeButton.unread
        tapAction: function () { WvnNoticeButton.tap() }
    }
}
