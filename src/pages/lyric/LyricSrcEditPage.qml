import QtQuick
import Quillon
import Wavenest.Shell

// "修改歌词内容" ("/lyric/srcEditList"): timing a cloud lyric's lines while its song
// plays. Narrow: the name, the lines, the button panel; wide: the name and the panel
// on the left, the lines on the right. The keys of the shortcut sheet act anywhere
// on the page.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    // a generated lyric of that many lines (the dev route); 0: the route's argument
    property int demoLines: 0

    title: "修改歌词内容"

    required property WvnLyricSrcEditPage pageState
    Component.onCompleted: {
        page.pageState.routeArgument = page.routeArgument
        page.pageState.init(demoLines)
        keys.forceActiveFocus()
    }

    Item {
        id: keys
        focus: true
        Keys.onPressed: e => { e.accepted = page.pageState.keyPressed(e.key) }
        Keys.onReleased: e => { page.pageState.keyReleased(e.key, e.isAutoRepeat) }
    }

    Component {
        id: titleLine
        Item {
            height: MyScale.u(80)
            MyTextMain {
                objectName: "lyricEditName"
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: page.pageState.name
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    Component {
        id: lineList
        MyList {
            objectName: "lyricLines"
            store: page.pageState.lines ? page.pageState.lines.list : null
            itemLeading: Component {
                Item {
                    id: lead
                    property var row
                    property int rowIndex
                    readonly property bool current: page.pageState.lines !== null && rowIndex === page.pageState.lines.playIndex
                    Rectangle {
                        anchors.centerIn: parent
                        width: timeText.implicitWidth + MyScale.u(24)
                        height: timeText.implicitHeight + MyScale.u(16)
                        radius: MyScale.r(15)
                        color: lead.current ? "#66CCFF" : "transparent"
                    }
                    MyTextCross {
                        id: timeText
                        anchors.centerIn: parent
                        text: lead.row ? lead.row.timeText : ""
                        color: lead.current ? "white" : MyThemeStore.theme.textCrossColor
                        maximumLineCount: 1
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.pageState.lines.editTime(lead.rowIndex)
                    }
                }
            }
            itemInfo: Component {
                Item {
                    id: info
                    property var row
                    property int rowIndex
                    readonly property bool current: page.pageState.lines !== null && rowIndex === page.pageState.lines.playIndex
                    height: content.implicitHeight + MyScale.u(20)
                    Rectangle {
                        x: MyScale.u(10)
                        width: Math.min(info.width - MyScale.u(20), content.implicitWidth + MyScale.u(40))
                        height: parent.height
                        radius: MyScale.r(20)
                        color: info.current ? "#66CCFF" : "transparent"
                    }
                    MyTextCross {
                        id: content
                        x: MyScale.u(30)
                        width: info.width - MyScale.u(60)
                        anchors.verticalCenter: parent.verticalCenter
                        rFontSize: 46
                        text: info.row ? info.row.content : ""
                        color: info.current ? "white" : MyThemeStore.theme.textCrossColor
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
            itemActions: Component {
                Row {
                    id: acts
                    property var row
                    property int rowIndex
                    MyBtn {
                        objectName: "lineRemove"
                        visible: page.pageState.lines !== null && page.pageState.lines.list.isEdit
                        svgName: "subtract"
                        tapAction: () => page.pageState.lines.removeRow(acts.rowIndex)
                    }
                    MyBtn {
                        objectName: "lineLocate"
                        visible: page.pageState.lines !== null && !page.pageState.lines.list.isEdit
                        svgName: "target"
                        tapAction: () => page.pageState.lines.setPlayIndex(acts.rowIndex)
                    }
                    MyBtn {
                        objectName: "linePlay"
                        visible: page.pageState.lines !== null && !page.pageState.lines.list.isEdit
                        svgName: "play"
                        tapAction: () => page.pageState.lines.setCurrentToItem(acts.rowIndex)
                    }
                }
            }
            empty: Component {
                Item {
                    width: parent ? parent.width : 0
                    height: MyScale.u(400)
                    MyBtn {
                        objectName: "linesEmptyAdd"
                        anchors.centerIn: parent
                        svgName: "addtion"
                        text: "添加歌词内容"
                        shadow: true
                        tapAction: () => page.pageState.lines.tapEmptyAdd()
                    }
                }
            }
            MyLoadingDots {
                anchors.centerIn: parent
                visible: page.pageState.lines !== null && page.pageState.lines.reloading
            }
        }
    }

    Component {
        id: buttonPanel
        Column {
            id: panel
            height: MyScale.u(444)
            readonly property real side: MyScale.u(50)
            readonly property real gap: MyScale.u(30)
            readonly property real rowGap: Math.max(0, (height - 3 * MyScale.u(MyBtnRules.defSize)) / 4)
            topPadding: rowGap
            spacing: rowGap
            Row {
                id: r1
                x: panel.side
                width: panel.width - 2 * panel.side
                spacing: panel.gap
                readonly property real share: (width - (children.length - 1) * spacing) / Math.max(1, children.length)
                MyBtn {
                    objectName: "shiftBack"
                    width: r1.share
                    svgName: "pointLeft"
                    text: "-5 秒"
                    shadow: true
                    tapAction: () => page.pageState.shiftCurrent_sub()
                }
                MyBtn {
                    objectName: "playPause"
                    width: r1.share
                    svgName: page.pageState.playing ? "pauseMedia" : "playMedia"
                    text: page.pageState.playing ? "暂停" : "播放"
                    selected: page.pageState.playing
                    shadow: !page.pageState.playing
                    tapAction: () => page.pageState.playOrPause()
                }
                MyBtn {
                    objectName: "shiftForward"
                    width: r1.share
                    svgName: "pointRight"
                    text: "+5 秒"
                    shadow: true
                    tapAction: () => page.pageState.shiftCurrent_add()
                }
            }
            Row {
                id: r2
                x: panel.side
                width: panel.width - 2 * panel.side
                spacing: panel.gap
                readonly property real share: (width - (children.length - 1) * spacing) / Math.max(1, children.length)
                MyBtn {
                    objectName: "copyTime"
                    width: r2.share
                    text: "复制上一行时间"
                    shadow: true
                    tapAction: () => { page.pageState.insertTime(true); keys.forceActiveFocus() }
                }
                MyBtn {
                    objectName: "stampTime"
                    width: r2.share
                    text: "敲入时间"
                    shadow: true
                    tapAction: () => { page.pageState.insertTime(false); keys.forceActiveFocus() }
                }
            }
            Row {
                id: r3
                x: panel.side
                width: panel.width - 2 * panel.side
                spacing: panel.gap
                readonly property real share: (width - (children.length - 1) * spacing) / Math.max(1, children.length)
                MyBtn {
                    objectName: "saveLines"
                    width: r3.share
                    svgName: "done"
                    text: "保存"
                    selected: page.pageState.hasChange
                    shadow: !page.pageState.hasChange
                    asyncTap: page.pageState.saveTap
                }
                MyBtn {
                    objectName: "editorHelp"
                    width: r3.share
                    text: "使用帮助"
                    shadow: true
                    tapAction: () => page.pageState.showHelp()
                }
                MyBtn {
                    objectName: "downloadLines"
                    width: r3.share
                    svgName: "download"
                    text: "下载"
                    shadow: true
                    asyncTap: page.pageState.downloadTap
                }
            }
        }
    }

    columnBuilder: Component {
        Column {
            Loader { id: t1; width: parent.width; sourceComponent: titleLine }
            Loader { width: parent.width; height: parent.height - t1.height - b1.height - MyScale.u(10); sourceComponent: lineList }
            Loader { id: b1; width: parent.width; sourceComponent: buttonPanel }
        }
    }
    rowBuilder: Component {
        Column {
            readonly property real gap: Math.max(0, (height - t2.height - b2.height) / 3)
            topPadding: gap
            spacing: gap
            Loader { id: t2; width: parent.width; sourceComponent: titleLine }
            Loader { id: b2; width: parent.width; sourceComponent: buttonPanel }
        }
    }
    rowSecondaryBuilder: lineList

    MyListPromptLayer {}
}
