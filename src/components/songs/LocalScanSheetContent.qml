import QtQuick
import QtQuick.Controls
import Quillon

// The scan sheet: the folders to scan and to leave out, the size and incremental
// switches, the digest choice, the scan's progress and the button that starts it.
// The configuration is saved whenever the sheet goes, however it goes.
Item {
    id: root

    property QtObject sheet: null // WvnLocalScanSheet
    property bool showIgnore: false

    Component.onDestruction: if (sheet) sheet.closed()
    Connections {
        target: root.sheet
        function onCloseRequested() { MySheets.back() }
        function onManualEntryRequested(ignore) { root.typePath(ignore) }
    }

    property QtObject page: null // WvnLocalSongsPage: the text-input page for a typed path
    function typePath(ignore) {
        if (page && sheet)
            page.typePath(sheet, ignore)
    }

    component SwitchRow: MySettingRow {
        property bool value: false
        property string explain: ""
        signal toggled(bool v)
        width: parent ? parent.width : 0
        row: ({ title: title, infoCross: explain, leaderSvgName: "", leaderSvgImg: "",
                trailing: MySettingTrailing.Switch, trailingText: "", switchValue: value,
                isTrailingInTitle: false, isEnable: true })
        property string title: ""
        onTapped: toggled(!value)
    }

    component Settings: Column {
        spacing: MyScale.u(30)
        MySettingContentBlock {
            width: parent.width
            margin: [30, 0, 30, 0]
            padding: [30, 20, 30, 20]
            Column {
                width: parent.width
                SwitchRow {
                    title: "忽略小于500KB的歌曲"
                    value: root.sheet ? root.sheet.ignoreSmall : false
                    onToggled: v => root.sheet.ignoreSmall = v
                }
                SwitchRow {
                    title: "增量扫描"
                    explain: "• 仅扫描新增加的歌曲文件，大幅加快扫描速度；如果希望更新已有歌曲的信息，请关闭该功能。"
                    value: root.sheet ? root.sheet.incremental : true
                    onToggled: v => root.sheet.incremental = v
                }
                MySettingRow {
                    width: parent.width
                    row: ({ title: "忽略扫描的位置（" + (root.sheet ? root.sheet.ignorePaths.length : 0) + "）",
                            infoCross: "", leaderSvgName: "", leaderSvgImg: "",
                            trailing: MySettingTrailing.Arrow, trailingText: "", switchValue: false,
                            isTrailingInTitle: false, isEnable: true })
                    onTapped: root.showIgnore = !root.showIgnore
                }
            }
        }
        MySettingTitleContentBlock {
            width: parent.width
            title: "摘要计算"
            explain: "• 一些重要的优化，但会大幅增加扫描时间\n• 启用时预估计算速度：10首/分钟"
            Row {
                spacing: MyScale.u(30)
                MyTag { anchors.verticalCenter: parent.verticalCenter; leadSvg: "link" }
                MyAdaptSwitchText {
                    width: MyScale.u(520)
                    values: [false, true]
                    toName: v => v ? "开启" : "关闭"
                    value: root.sheet ? root.sheet.calcHash : false
                    onChanged: v => root.sheet.calcHash = v
                }
                MySimpleBtnHelp {
                    anchors.verticalCenter: parent.verticalCenter
                    title: "摘要计算"
                    helpText: "* 启用该功能后，扫描本地歌曲完成前将计算这些歌曲并得到摘要，这个摘要的功能如下：\n## 提速并节省流量\n* 当播放需要网络加载的歌曲时，根据摘要可判断出本地歌曲中是否已经存在目标歌曲，如果存在则直接引用本地歌曲来播放，而不需要网络加载，这将大幅提高播放速度并节省流量。\n## 多端同步\n* 如果您的多台设备上有相同的本地歌曲文件，但所在路径可能不同，那么只需要在每一台设备上扫描本地歌曲时启用摘要计算，然后将歌曲添加到歌单，即可在其他设备播放。\n"
                }
            }
        }
        // the running scan: files found, and of those to read, how many were read
        MySettingContentBlock {
            visible: root.sheet ? root.sheet.scanning : false
            width: parent.width
            margin: [30, 0, 30, 0]
            padding: [30, 30, 30, 30]
            Column {
                width: parent.width
                spacing: MyScale.u(20)
                MyTextCross {
                    width: parent.width
                    text: root.sheet ? "已找到 " + root.sheet.filesSeen + " 个文件，已读取 "
                                       + root.sheet.filesProbed + "/" + root.sheet.filesToProbe : ""
                }
                // the bar centres itself in its parent, which a Column cannot have
                Item {
                    width: parent.width
                    height: MyScale.u(30)
                    MyProgressBar {
                        length: root.sheet && root.sheet.filesToProbe > 0
                                ? root.sheet.filesProbed / root.sheet.filesToProbe : 0
                    }
                }
            }
        }
    }

    component Folders: Column {
        readonly property bool ignore: root.showIgnore
        spacing: MyScale.u(10)
        Item {
            width: parent.width
            height: MyScale.u(140)
            MyTextMain {
                x: MyScale.u(40)
                anchors.verticalCenter: parent.verticalCenter
                text: ignore ? "忽略扫描位置" : "扫描的目录"
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: MyScale.u(30)
                anchors.verticalCenter: parent.verticalCenter
                spacing: MyScale.u(20)
                MyBtn {
                    text: "手动输入路径"
                    tapAction: () => root.typePath(ignore)
                }
                MyBtn {
                    objectName: "addFolder"
                    svgName: "addition"
                    text: "添加目录"
                    tapAction: () => root.sheet.addFolder(ignore)
                }
            }
        }
        MyTextCross {
            visible: ignore
            x: MyScale.u(40)
            width: parent.width - MyScale.u(80)
            text: "这里指定的位置将不会被扫描"
        }
        MyTextCross {
            readonly property var list: root.sheet ? (ignore ? root.sheet.ignorePaths : root.sheet.paths) : []
            visible: list.length === 0
            x: MyScale.u(40)
            width: parent.width - MyScale.u(80)
            wrapMode: Text.Wrap
            text: ignore ? "暂无内容" : (root.sheet ? root.sheet.pathsTip : "")
        }
        Repeater {
            model: root.sheet ? (ignore ? root.sheet.ignorePaths : root.sheet.paths) : []
            Item {
                required property string modelData
                required property int index
                width: parent.width
                height: MyScale.u(150)
                Column {
                    x: MyScale.u(40)
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - MyScale.u(200)
                    MyTextMain {
                        width: parent.width
                        text: modelData.split("/").filter(s => s !== "").pop() || modelData
                        elide: Text.ElideRight
                    }
                    MyTextCross {
                        width: parent.width
                        text: modelData
                        elide: Text.ElideMiddle
                    }
                }
                MyBtn {
                    anchors.right: parent.right
                    anchors.rightMargin: MyScale.u(30)
                    anchors.verticalCenter: parent.verticalCenter
                    svgName: "subtract"
                    tapAction: () => root.sheet.removePath(index, ignore)
                }
            }
        }
    }

    // a pane taller than the sheet shows its bar, so its last rows read as scrolled
    // away, not as cut off
    component PaneScrollBar: ScrollBar {
        policy: parent && parent.contentHeight > parent.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
    }

    component ScanButton: MyFullBtn {
        objectName: "scan"
        text: "扫描"
        tapAction: () => root.sheet.scan()
    }

    MyAdaptiveVHLayout {
        anchors.fill: parent
        columnBody: Component {
            Item {
                Flickable {
                    id: scroller
                    objectName: "scanSheetColumn"
                    width: parent.width
                    height: parent.height - scanBtn.height
                    contentHeight: col.height
                    clip: true
                    ScrollBar.vertical: PaneScrollBar {}
                    Column {
                        id: col
                        width: parent.width
                        spacing: MyScale.u(30)
                        Settings { width: parent.width }
                        Folders { width: parent.width }
                    }
                }
                ScanButton {
                    id: scanBtn
                    anchors.bottom: parent.bottom
                    width: parent.width
                }
            }
        }
        rowBody: Component {
            Item {
                Flickable {
                    objectName: "scanSheetSettings"
                    width: parent.width
                    height: parent.height - rowScan.height
                    contentHeight: settings.height
                    clip: true
                    ScrollBar.vertical: PaneScrollBar {}
                    Settings { id: settings; width: parent.width }
                }
                ScanButton {
                    id: rowScan
                    anchors.bottom: parent.bottom
                    width: parent.width
                }
            }
        }
        rowSBody: Component {
            Flickable {
                objectName: "scanSheetFolders"
                contentHeight: folders.height
                clip: true
                ScrollBar.vertical: PaneScrollBar {}
                Folders { id: folders; width: parent.width }
            }
        }
    }
}
