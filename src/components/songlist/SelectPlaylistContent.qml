import QtQuick
import Quillon
import Wavenest.Shell

// The playlist picker: the favourites card, the choice of "本地歌单" or "我的歌单" and
// the chosen collection; in a wide view the card on the left, the lists on the right.
Item {
    id: root
    // a WvnSelectPlaylistSheet
    property QtObject sheet: null
    // side by side only while half the width holds the card's title whole
    readonly property bool narrow: width < height || width < MyScale.u(1800)
    // the values of PlayListContentType_e: Mine 0, Star 1, Local 2
    readonly property var choices: [2, 0]

    PlaylistFavoryCard {
        id: fav
        width: root.narrow ? root.width : root.width / 2
        onTap: () => root.sheet.chooseFavory()
    }
    Item {
        x: root.narrow ? 0 : root.width / 2
        y: root.narrow ? fav.height : 0
        width: root.narrow ? root.width : root.width / 2
        height: root.height - y
        MySelectTextLineList {
            id: selector
            width: parent.width
            values: root.choices
            selected: root.sheet ? root.sheet.contentType : null
            toName: v => v === 2 ? "本地歌单" : "我的歌单"
            onTap: v => root.sheet.contentType = v
        }
        PlayListsDetailView {
            y: selector.height
            width: parent.width
            height: parent.height - selector.height
            visible: root.sheet !== null && root.sheet.contentType !== 1
            detail: !root.sheet ? null : root.sheet.contentType === 2 ? root.sheet.local : root.sheet.mine
        }
    }
}
