import QtQuick

// The start-up benchmark's reference for a start on the local-songs page: what that page
// shows once its songs are in (the title, the four tabs, the list's bar and its first
// rows with their placeholder covers), as one plain page that reads nothing.
Window {
    width: 960
    height: 540
    visible: true
    color: "#f3f6fb"

    component Icon: Image {
        property string name
        property int side: 24
        width: side
        height: side
        sourceSize.width: side
        sourceSize.height: side
        source: "qrc:/assets/svg/" + name + ".svg"
    }
    component Label: Text {
        font.family: "HarmonyOS_Sans"
        font.pixelSize: 15
        color: "#333333"
    }
    component Box: Rectangle {
        radius: 10
        color: "#ffffff"
    }

    // the bar: back and the title
    Icon { x: 20; y: 11; name: "previous" }
    Label { x: 56; y: 10; text: "本地歌曲"; font.pixelSize: 18; font.bold: true }
    // the tabs
    Box { x: 12; y: 55; width: 108; height: 40; radius: 8; color: "#eef2f8" }
    Rectangle { x: 16; y: 62; width: 5; height: 26; radius: 2; color: "#55c0f0" }
    Column {
        x: 28; y: 63; spacing: 34
        Label { text: "歌曲"; font.pixelSize: 17; font.bold: true }
        Label { text: "文件夹"; font.pixelSize: 17; color: "#888888" }
        Label { text: "歌手"; font.pixelSize: 17; color: "#888888" }
        Label { text: "专辑"; font.pixelSize: 17; color: "#888888" }
    }
    // the list's bar: scroll to the top and to the playing song, the count, play; the rescan,
    // the selection and the menu at the far end
    Box {
        x: 157; y: 53; width: 62; height: 40; radius: 8; color: "#dcecf8"
        Row {
            anchors.centerIn: parent
            spacing: 10
            Icon { name: "up"; side: 16 }
            Icon { name: "top"; side: 16 }
        }
    }
    Box { x: 222; y: 60; width: 54; height: 26; radius: 6; Label { anchors.centerIn: parent; text: "10000"; font.pixelSize: 13 } }
    Icon { x: 288; y: 65; name: "play"; side: 16 }
    Row {
        x: 858; y: 65; spacing: 16
        Icon { name: "reload"; side: 18 }
        Icon { name: "select"; side: 18 }
        Icon { name: "menu"; side: 18 }
    }
    // the first rows: a placeholder cover, the title, the source's tag and the artist, the menu
    Repeater {
        model: 6
        Item {
            required property int index
            x: 164; y: 120 + index * 80; width: 778; height: 72
            Box { anchors.fill: parent; visible: index === 0 }
            Box {
                x: 10; y: 8; width: 58; height: 58; radius: 8; color: "#8a93a6"
                Icon { anchors.centerIn: parent; name: "music"; side: 40 }
            }
            Label { x: 90; y: 16; text: "晴天 " + index; font.pixelSize: 17 }
            Row {
                x: 90; y: 42; spacing: 6
                Box { width: 18; height: 14; radius: 4; color: "#55c0f0"; Icon { anchors.centerIn: parent; name: "link"; side: 10 } }
                Label { text: "歌手 " + index; font.pixelSize: 14; color: "#888888" }
            }
            Icon { x: 752; y: 27; name: "menu"; side: 18 }
        }
    }
}
