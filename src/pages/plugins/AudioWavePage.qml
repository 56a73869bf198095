import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// "音乐动效": what the music animation does, the spectrum switch of the progress bar,
// and the four kinds, the one in use marked.
Page {
    id: page
    property QtObject router
    property string routeName
    property var routeArgument
    readonly property var rows: { WvnNowPlaying.waveController; WvnNowPlaying.progressWave; return WvnNowPlaying.audioWaveRows() }
    readonly property bool wide: width > height

    background: Rectangle { color: MyThemeStore.themeData.scaffoldBackgroundColor }

    function goBack() { if (router) router.back() }
    focus: true
    Keys.onBackPressed: goBack()
    Keys.onEscapePressed: goBack()

    Item {
        id: header
        width: parent.width
        height: MyScale.u(130)
        MyBtn {
            id: backBtn
            anchors.left: parent.left
            anchors.leftMargin: MyScale.u(40)
            anchors.verticalCenter: parent.verticalCenter
            svgName: "previous"
            tapAction: () => page.goBack()
        }
        MyTextMain {
            anchors.left: backBtn.right
            anchors.leftMargin: MyScale.u(30)
            anchors.verticalCenter: parent.verticalCenter
            text: "音乐动效"
        }
    }

    Flickable {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: body.height
        clip: true

        Flow {
            id: body
            width: parent.width
            readonly property real cell: page.wide ? width / 2 : width

            MySettingTitleContentBlock {
                width: body.cell
                title: "音乐动效"
                explain: "• 当播放本地歌曲或网络歌曲的缓存时，在播放页面会显示跟随当前歌曲律动的动效。"
                Item {
                    width: parent.width
                    height: Math.max(switchText.height, spectrum.height)
                    Column {
                        id: switchText
                        anchors.left: parent.left
                        anchors.right: spectrum.left
                        anchors.rightMargin: MyScale.u(20)
                        spacing: MyScale.u(10)
                        MyTextMain { width: parent.width; text: "音乐进度条频谱" }
                        MyTextCross {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: "• 开启后，在播放页面点击、拖动或鼠标悬浮在音乐进度条上时，会显示当前歌曲的频谱\n• 该功能会增加性能负担"
                        }
                    }
                    MySwitchBool {
                        id: spectrum
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        value: WvnNowPlaying.progressWave
                        tapAction: () => WvnNowPlaying.toggleProgressWave()
                    }
                }
            }

            MySettingTitleContentBlock {
                width: body.cell
                title: "动效"
                Column {
                    width: parent.width
                    spacing: MyScale.u(30)
                    Repeater {
                        model: page.rows
                        Item {
                            required property var modelData
                            width: parent.width
                            height: Math.max(texts.height, useBtn.height)
                            Column {
                                id: texts
                                anchors.left: parent.left
                                anchors.right: useBtn.left
                                anchors.rightMargin: MyScale.u(20)
                                spacing: MyScale.u(10)
                                MyTextMain {
                                    width: parent.width
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                    text: modelData.label
                                }
                                MyTextCross {
                                    width: parent.width
                                    visible: text !== ""
                                    wrapMode: Text.Wrap
                                    text: modelData.depict
                                }
                            }
                            MyBtn {
                                id: useBtn
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.button
                                shadow: !modelData.inUse
                                tapAction: modelData.inUse ? null : () => WvnNowPlaying.useAudioWave(modelData.type)
                            }
                        }
                    }
                }
            }
        }
    }
}
