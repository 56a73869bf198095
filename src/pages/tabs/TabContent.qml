import QtQuick
import Quillon
import Wavenest.Shell

// The tab shown: the home page or the music page, faded in on a change.
Item {
    id: root
    clip: true

    TabPlaceholder {
        objectName: "tabsTitle"
        anchors.fill: parent
        opacity: TabsPageState.currentIndex === 0 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: MyLayout.animated(MyLayout.Low) ? 200 : 0 } }
        svgImg: TabsPageState.homeIcon
        title: "功能主页"
        text: "歌单、收藏和账户都在这里"
    }
    TabPlaceholder {
        anchors.fill: parent
        opacity: TabsPageState.currentIndex === 1 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: MyLayout.animated(MyLayout.Low) ? 200 : 0 } }
        svgImg: "music"
        title: "音乐主页"
        text: "你的歌曲和歌单都在这里"
    }
}
