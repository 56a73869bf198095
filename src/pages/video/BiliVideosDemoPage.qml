import QtQuick
import Quillon
import Wavenest.Shell

// "/dev/biliVideos": the video list over 10,000 generated videos and the parts list of
// one of them, side by side in a wide window and one above the other in a tall one.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument
    required property BiliVideosDemo pageState

    title: "Bili 视频列表"

    body: Component {
        Item {
            id: box
            readonly property bool wide: width > height
            BiliVideoList {
                objectName: "demoVideos"
                x: 0
                y: 0
                width: box.wide ? box.width / 2 : box.width
                height: box.wide ? box.height : box.height / 2
                widget: page.pageState.videos
            }
            BiliSongList {
                objectName: "demoParts"
                x: box.wide ? box.width / 2 : 0
                y: box.wide ? 0 : box.height / 2
                width: box.wide ? box.width / 2 : box.width
                height: box.wide ? box.height : box.height / 2
                parts: page.pageState.parts
            }
        }
    }
}
