import QtQuick
import Quillon
import Wavenest.Shell

// "歌词" ("/lyrics"): the signed-in user's cloud lyrics. A narrow window shows only
// the list; a wide one a picture on the left and the list on the right.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    // generated lyrics of a signed-in user (the dev route); 0: the lyric store's
    property int demoLyrics: 0

    title: "歌词"

    required property WvnLyricsPage pageState
    Component.onCompleted: page.pageState.init(demoLyrics)

    Component {
        id: lyricList
        // made once the list exists: the controller's hooks are read when a view takes it
        Loader {
            active: page.pageState.lyrics !== null
            sourceComponent: LyricCtrlListView {
                objectName: "lyricsList"
                lyrics: page.pageState.lyrics
            }
        }
    }
    columnBuilder: lyricList
    rowBuilder: Component {
        Item {
            MySvg {
                anchors.centerIn: parent
                name: "lyric"
                size: Math.min(parent.width, parent.height) * 0.5
                color: MyThemeStore.theme.textCrossColor
                opacity: 0.35
            }
        }
    }
    rowSecondaryBuilder: lyricList

    MyListPromptLayer {}
}
