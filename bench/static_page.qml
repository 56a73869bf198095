import QtQuick

// The start-up benchmark's second reference: what the player's first page shows (its
// texts in the interface's font, its icons and its boxes), as one plain page that reads
// nothing and decides nothing. The distance from the empty window to this page is
// what any Qt Quick program pays to draw the same content.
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

    // the title bar
    Image {
        x: 18; y: 9; width: 36; height: 36
        sourceSize.width: 36
        sourceSize.height: 36
        source: "qrc:/assets/svg/img/logo_full.svg"
    }
    Row {
        x: 786; y: 15; spacing: 20
        Icon { name: "pin_d" }
        Icon { name: "subtract" }
        Icon { name: "expand" }
        Icon { name: "cancel" }
    }
    // the app bar: the drawer's button, the search box, the notices
    Icon { x: 22; y: 86; name: "list" }
    Box {
        x: 62; y: 72; width: 836; height: 50; radius: 8
        Row {
            anchors.centerIn: parent
            spacing: 6
            Icon { name: "search_l"; side: 16; anchors.verticalCenter: parent.verticalCenter }
            Label { text: "搜索"; font.pixelSize: 16; color: "#999999" }
        }
    }
    Icon { x: 915; y: 86; name: "tip_d" }
    // the three collections
    Row {
        x: 445; y: 137; spacing: 75
        Label { text: "本地歌单"; color: "#888888" }
        Column {
            spacing: 6
            Label { text: "我的歌单"; font.pixelSize: 16; font.bold: true }
            Rectangle { width: 36; height: 4; radius: 2; color: "#55c0f0"; anchors.horizontalCenter: parent.horizontalCenter }
        }
        Label { text: "收藏歌单"; color: "#888888" }
    }
    // the favourites card
    Box {
        x: 18; y: 158; width: 370; height: 78; color: "#dcecf8"
        Box { x: 10; y: 10; width: 58; height: 58; radius: 8; color: "#e8f6fb"; Icon { anchors.centerIn: parent; name: "heart" } }
        Label { x: 88; y: 24; text: "我喜欢的音乐"; font.pixelSize: 22 }
        Box {
            x: 296; y: 30; width: 28; height: 18; radius: 4; color: "#55c0f0"
            Row {
                anchors.centerIn: parent
                Icon { name: "music"; side: 12 }
                Label { text: "0"; font.pixelSize: 12; color: "#ffffff" }
            }
        }
        Icon { x: 338; y: 28; name: "menu" }
    }
    // the playback block
    Box {
        x: 18; y: 258; width: 370; height: 264; radius: 16
        Row {
            x: 70; y: 200; spacing: 60
            Icon { name: "pointLeft_large" }
            Box { width: 34; height: 50; color: "#55c0f0"; Icon { anchors.centerIn: parent; name: "playMedia" } }
            Icon { name: "pointRight_large" }
        }
    }
    // the sign-in button of a guest's collection
    Box {
        x: 518; y: 202; width: 186; height: 48; radius: 8
        Row {
            anchors.centerIn: parent
            spacing: 8
            Icon { name: "addtion" }
            Label { text: "登录账号"; font.pixelSize: 16 }
        }
    }
    // the tabs around the playing song's cover
    Box { x: 858; y: 176; width: 58; height: 58; radius: 12; Icon { anchors.centerIn: parent; name: "img/home_1" } }
    Box {
        x: 830; y: 280; width: 116; height: 116; radius: 58; color: "#e0f0fa"
        Icon { anchors.centerIn: parent; name: "music"; side: 64 }
    }
    Box { x: 858; y: 440; width: 58; height: 58; radius: 12; color: "#55c0f0"; Icon { anchors.centerIn: parent; name: "music" } }
}
