import QtQuick
import QtQuick.Controls

// The first page. The tabs, home and music pages take its place when they are built.
Page {
    property QtObject router
    property string routeName
    property var routeArgument
    property int tabIndex: 1

    Label {
        objectName: "tabsTitle"
        anchors.centerIn: parent
        text: tabIndex === 0 ? "功能主页" : "音乐主页"
    }
}
