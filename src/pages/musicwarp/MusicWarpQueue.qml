import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// The queue: the songs of the list being played in the player's song list, the
// playing one highlighted and brought into view a second after it shows; a tap plays
// a song, edit mode reorders and takes songs out of the queue (never out of the list
// it was copied from).
Item {
    id: root

    MyTextCross {
        anchors.centerIn: parent
        visible: !MusicWarpState.queue.hasQueue
        text: "『请选择歌单』"
    }

    PlaylistSongs {
        id: songs
        objectName: "queueSongs"
        anchors.fill: parent
        anchors.topMargin: MyScale.u(10)
        visible: MusicWarpState.queue.hasQueue
        songs: MusicWarpState.queue.songs
        showCovers: WvnSongListViews.showCovers
        // a list without a name (files handed over at start) has no header to leave blank
        header: MusicWarpState.queue.queueName !== "" ? nameHeader : null
    }

    Component {
        id: nameHeader
        Item {
            width: parent ? parent.width : 0
            height: MyScale.u(90)
            MyTextMain {
                anchors.left: parent.left
                anchors.leftMargin: MyScale.u(40)
                anchors.right: parent.right
                anchors.rightMargin: MyScale.u(40)
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: MusicWarpState.queue.queueName
                rFontSize: 48
            }
        }
    }

    // the playing song in view a second after the queue shows
    Timer {
        interval: 1000
        running: true
        onTriggered: MusicWarpState.queue.queueToPlaying()
    }
}
