import QtQuick
import QtQuick.Controls
import Quillon
import Wavenest.Shell

// "音乐动效": what the music animation does, the spectrum switch of the progress bar,
// and the four kinds, the one in use marked.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument
    readonly property var rows: { WvnNowPlaying.waveController; WvnNowPlaying.progressWave; return WvnNowPlaying.audioWaveRows() }
    readonly property bool wide: width > height

    title: "音乐动效"
    padding: [30, 30, 30, 0]

    function goBack() { if (router) router.back() }
    focus: true
    Keys.onBackPressed: goBack()
    Keys.onEscapePressed: goBack()

    body: Component {
        Item {
            id: bodyRoot

            Flickable {
                anchors.top: parent.top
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
    }
}
