import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The list framework on 10,000 generated songs: an editable list, a grid, the
// empty view and the loading placeholders. For people to look at ("/dev/lists").
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument

    background: Rectangle { color: MyThemeStore.themeData.scaffoldBackgroundColor }

    WvnListDemo { id: demo }

    component Cover: Item {
        property var row
        property int rowIndex
        // covers load off the UI thread; a row shows the placeholder colour until then
        Rectangle {
            anchors.fill: parent
            radius: MyScale.r(35)
            color: MyThemeStore.theme.shimmerItemColor
            visible: img.status !== Image.Ready
        }
        Image {
            id: img
            anchors.fill: parent
            asynchronous: true
            cache: false
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: width
            sourceSize.height: height
            source: "qrc:/assets/images/music_icon.png"
        }
    }
    component SongInfo: Column {
        property var row
        property int rowIndex
        spacing: MyScale.u(8)
        Text {
            width: parent.width
            text: row ? row.name : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: MyThemeStore.theme.textMainColor
            font.pixelSize: MyScale.u(48)
        }
        Text {
            width: parent.width
            text: row ? row.artist + " · " + row.album : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: MyThemeStore.theme.textCrossColor
            font.pixelSize: MyScale.u(36)
        }
    }
    component Caption: Text {
        color: MyThemeStore.theme.textMainColor
        font.pixelSize: MyScale.u(40)
        font.bold: true
    }
    Component { id: coverHook; Cover {} }
    Component { id: infoHook; SongInfo {} }

    Row {
        anchors.fill: parent
        MyList {
            objectName: "demoList"
            width: parent.width / 2
            height: parent.height
            store: demo.rows
            itemLeading: coverHook
            itemInfo: infoHook
        }
        Column {
            width: parent.width / 2
            height: parent.height
            Caption { text: "网格布局"; leftPadding: MyScale.u(50); topPadding: MyScale.u(20) }
            MyListBase {
                objectName: "demoGrid"
                width: parent.width
                height: parent.height * 0.55
                store: demo.grid
                itemLeading: coverHook
                itemInfo: infoHook
            }
            Row {
                width: parent.width
                height: Math.max(0, parent.height - y)
                Column {
                    width: parent.width / 2
                    height: parent.height
                    Caption { text: "空列表"; leftPadding: MyScale.u(50) }
                    MyListBase {
                        objectName: "demoEmpty"
                        width: parent.width
                        height: Math.max(0, parent.height - y)
                        store: demo.empty
                        itemInfo: infoHook
                    }
                }
                Column {
                    width: parent.width / 2
                    height: parent.height
                    Caption { text: "加载中"; leftPadding: MyScale.u(50) }
                    MyListBase {
                        objectName: "demoLoading"
                        width: parent.width
                        height: Math.max(0, parent.height - y)
                        store: demo.loading
                        itemInfo: infoHook
                    }
                }
            }
        }
    }

    MyListPromptLayer {}
}
