import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The queue: the songs of the list being played, the playing one marked and brought
// into view; a tap plays a song, the cross takes it out of the queue.
Item {
    id: root

    MyTextCross {
        anchors.centerIn: parent
        visible: !MusicWarpState.hasQueue
        text: "『请选择歌单』"
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.topMargin: MyScale.u(20)
        anchors.bottomMargin: MyScale.u(20)
        visible: MusicWarpState.hasQueue
        clip: true
        model: MusicWarpState.queue
        spacing: MyScale.u(12)
        reuseItems: true
        cacheBuffer: 0
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        header: Item {
            width: list.width
            height: MyScale.u(110)
            MyTextMain {
                anchors.left: parent.left
                anchors.leftMargin: MyScale.u(40)
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - MyScale.u(300)
                text: MusicWarpState.queueName
                rFontSize: 48
            }
            MyBtn {
                anchors.right: parent.right
                anchors.rightMargin: MyScale.u(30)
                anchors.verticalCenter: parent.verticalCenter
                svgImg: "target"
                text: "滚动到正在播放的歌曲"
                tapAction: () => list.toPlaying(true)
            }
        }

        delegate: Rectangle {
            id: row
            required property int index
            required property string name
            required property string artist
            required property bool playing
            x: MyScale.u(20)
            width: list.width - MyScale.u(40)
            height: MyScale.u(150)
            radius: MyScale.u(30)
            color: playing ? MyThemeStore.theme.contentDecoration.contentListColor
                           : (rowHover.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.12) : "transparent")
            HoverHandler { id: rowHover }

            MyTextCross {
                id: num
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: MyScale.u(120)
                horizontalAlignment: Text.AlignHCenter
                text: row.index + 1
                rFontSize: 36
                visible: !row.playing
            }
            MySvg {
                anchors.centerIn: num
                visible: row.playing
                name: "playMedia"
                size: MyScale.u(50)
                color: MyThemeStore.theme.accentColor
            }
            Column {
                anchors.left: num.right
                anchors.right: remove.left
                anchors.verticalCenter: parent.verticalCenter
                MyTextMain {
                    width: parent.width
                    text: row.name
                    rFontSize: 44
                    color: row.playing ? MyThemeStore.theme.accentColor : MyThemeStore.theme.textMainColor
                }
                MyTextCross { width: parent.width; text: row.artist; rFontSize: 34 }
            }
            MyGestureDetector {
                anchors.fill: parent
                onTapped: MusicWarpState.playRow(row.index)
            }
            Item {
                id: remove
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: MyScale.u(120)
                height: parent.height
                MySvg { anchors.centerIn: parent; name: "cancel"; size: MyScale.u(44) }
                MyGestureDetector {
                    anchors.fill: parent
                    onTapped: MusicWarpState.removeRow(row.index)
                }
            }
        }

        function toPlaying(animated) {
            const r = MusicWarpState.playingRow
            if (r < 0 || r >= count)
                return
            if (animated)
                positionViewAtIndex(r, ListView.Center)
            else
                positionViewAtIndex(r, ListView.Center)
        }
    }

    // the playing song in view a second after the queue shows, and after each change
    Timer { id: firstScroll; interval: 1000; running: true; onTriggered: list.toPlaying(false) }
    Timer { id: follow; interval: 500; onTriggered: list.toPlaying(true) }
    Connections {
        target: MusicWarpState
        function onSongChanged() { follow.restart() }
    }
}
