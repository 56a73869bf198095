import QtQuick
import Quillon
import Wavenest.Shell

// The card of the favourites list "我喜欢的音乐": a tap opens it (or runs `onTap`),
// a right click or the menu button opens its menu.
Item {
    id: root
    // replaces the default tap (the picker chooses the list instead)
    property var onTap: null

    implicitHeight: MyScale.u(220) + MyScale.u(20)
    readonly property var fav: MyThemeStore.theme ? MyThemeStore.theme.favoryListDecoration : null
    // a night theme may draw a light card: the theme decides what reads on it
    readonly property var contentColor: MyThemeStore.theme ? MyThemeStore.theme.favoryCardContentColor : null

    Item {
        id: card
        x: MyScale.u(50)
        y: MyScale.u(10)
        width: root.width - MyScale.u(100)
        height: MyScale.u(220)

        MyDecoration {
            anchors.fill: parent
            decoration: { MyScale.factor; return root.fav ? root.fav.cardDecoration() : null }
        }
        MouseArea {
            objectName: "favoryCard"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            cursorShape: Qt.PointingHandCursor
            onClicked: (m) => {
                if (m.button === Qt.RightButton) PlaylistFavory.openMenu()
                else if (root.onTap) root.onTap()
                else PlaylistFavory.tap()
            }
        }
        Row {
            anchors.fill: parent
            Item { width: MyScale.u(30); height: 1 }
            Item {
                width: MyScale.u(160)
                height: MyScale.u(160)
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    anchors.fill: parent
                    radius: MyScale.r(25)
                    color: MyThemeStore.theme ? MyThemeStore.theme.imageStyle.frameBgColor : "transparent"
                }
                MyListIcon {
                    id: icon
                    anchors.fill: parent
                    visible: PlaylistFavory.icon !== ""
                    radius: MyScale.r(25)
                    source: PlaylistFavory.icon
                }
                MySvg {
                    anchors.centerIn: parent
                    visible: PlaylistFavory.icon === ""
                    name: "heart"
                    size: MyScale.u(80)
                }
            }
            Item { width: MyScale.u(50); height: 1 }
            MyTextMain {
                width: card.width - MyScale.u(30 + 160 + 50 + 20 + 30) - tag.width - menu.width
                anchors.verticalCenter: parent.verticalCenter
                text: "我喜欢的音乐"
                color: root.contentColor ? root.contentColor : resolved.color
                rFontSize: 54
                font.weight: Font.Normal
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            PlaylistTag { id: tag; anchors.verticalCenter: parent.verticalCenter; tag: PlaylistFavory.songNumTag }
            Item { width: MyScale.u(20); height: 1 }
            MyBtn {
                id: menu
                objectName: "favoryMenu"
                anchors.verticalCenter: parent.verticalCenter
                svgName: "menu"
                color: root.contentColor
                size: MyScale.u(100)
                tapAction: () => PlaylistFavory.openMenu()
            }
            Item { width: MyScale.u(30); height: 1 }
        }
        MyDecoration {
            anchors.fill: parent
            decoration: { MyScale.factor; return root.fav ? root.fav.cardForegroundDecoration() : null }
        }
    }
}
