import QtQuick
import Quillon
import Wavenest.Shell

// The music tab: the favourites card, the playlist collections and, in a wide window,
// the playback block. MusicPageState (C++) keeps the collection shown and decides
// when a guest sees the sign-in button instead.
Item {
    id: root

    Component {
        id: favoryCard
        PlaylistFavoryCard {}
    }

    Component {
        id: playlistManager
        Column {
            id: manager
            // the three collections spread evenly
            Row {
                width: parent.width
                height: MyScale.u(100)
                Repeater {
                    model: MusicPageState.contentTypes
                    MySelectTextLine {
                        required property var modelData
                        width: parent.width / 3
                        text: modelData.text
                        isSelect: MusicPageState.playlistContentType === modelData.type
                        onTapped: MusicPageState.playlistContentType = modelData.type
                    }
                }
            }
            Loader {
                width: parent.width
                height: parent.height - MyScale.u(100)
                sourceComponent: MusicPageState.needsSignIn ? signInBox : playlists
            }
        }
    }
    Component {
        id: signInBox
        Item {
            Item {
                width: parent.width
                height: MyScale.u(300)
                MyBtn {
                    objectName: "musicSignIn"
                    anchors.centerIn: parent
                    svgName: "addtion"
                    text: " 登录账号 "
                    shadow: true
                    tapAction: MusicPageState.isLoadingPlaylist ? null : () => MusicPageState.openLogin()
                }
            }
        }
    }
    Component {
        id: playlists
        PlayListsDetailView {
            objectName: "musicPlaylists"
            detail: [WvnMusicPlaylists.mine, WvnMusicPlaylists.star, WvnMusicPlaylists.local][MusicPageState.playlistContentType]
        }
    }

    Component {
        id: rowControl
        MySettingContentBlock {
            padding: [30, 30, 30, 30]
            margin: [50, 50, 50, 50]
            Item {
                id: inner
                width: parent.width
                height: parent.height
                // the room above the buttons decides between the list, one line and nothing
                readonly property int area: MusicPageState.lyricAreaFor(height / MyScale.factor)
                Loader {
                    objectName: "musicLyricArea"
                    width: parent.width
                    height: parent.height - MyScale.u(150)
                    sourceComponent: inner.area === 2 ? lyricListArea : inner.area === 1 ? miniLyricArea : null
                }
                Row {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: MyScale.u(150)
                    readonly property real gap: (width - MyScale.u(100) * 2 - MyScale.u(140)) / 4
                    leftPadding: gap
                    spacing: gap
                    MyBtn {
                        anchors.verticalCenter: parent.verticalCenter
                        svgName: "pointLeft_large"
                        size: MyScale.u(100)
                        tapAction: () => MusicPageState.previous()
                    }
                    MyBtn {
                        objectName: "musicPlayBtn"
                        anchors.verticalCenter: parent.verticalCenter
                        svgName: MusicPageState.isPlaying ? "pauseMedia" : "playMedia"
                        size: MyScale.u(140)
                        selected: true
                        // half a turn as playback starts, back as it stops
                        rotation: MusicPageState.playButtonTurn
                        Behavior on rotation { NumberAnimation { duration: 200 } }
                        tapAction: () => MusicPageState.playOrPause()
                    }
                    MyBtn {
                        anchors.verticalCenter: parent.verticalCenter
                        svgName: "pointRight_large"
                        size: MyScale.u(100)
                        tapAction: () => MusicPageState.next()
                    }
                }
            }
        }
    }
    // the playing song's lyric list; whether it shows is taken once, as the area builds
    Component {
        id: lyricListArea
        Item {
            id: listArea
            property bool shown: true
            Component.onCompleted: shown = MusicPageState.showSimpleLyric
            LyricList {
                anchors.fill: parent
                visible: listArea.shown && MusicWarpState.lyric.lyricLineCount > 0
                scale: 0.7
                isWarpStyle: false
            }
        }
    }
    // the current line and its translation, each scrolling sideways when too long
    Component {
        id: miniLyricArea
        MusicWarpMiniLyric {
            visible: MusicPageState.showSimpleLyric
            twoLine: false
            fontScale: 0.7
        }
    }

    MyAdaptiveVHLayout {
        anchors.fill: parent
        columnBody: Component {
            Column {
                topPadding: MyScale.u(50)
                spacing: MyScale.u(50)
                Loader { id: fav; width: parent.width; sourceComponent: favoryCard }
                Loader {
                    width: parent.width
                    height: parent.height - fav.height - MyScale.u(100)
                    sourceComponent: playlistManager
                }
            }
        }
        rowBody: Component {
            Column {
                topPadding: MyScale.u(50)
                Loader { id: favRow; width: parent.width; sourceComponent: favoryCard }
                Loader {
                    width: parent.width
                    height: parent.height - favRow.height - MyScale.u(50)
                    sourceComponent: rowControl
                }
            }
        }
        rowSBody: Component {
            Item {
                Loader {
                    width: parent.width
                    height: parent.height - MyScale.u(50)
                    sourceComponent: playlistManager
                }
            }
        }
    }
}
