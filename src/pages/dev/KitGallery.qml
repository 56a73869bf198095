import QtQuick
import Quillon

// Every component of the UI kit on one page, in the current theme: texts, tags,
// markup, icons, buttons, the stepper, progress tracks, and the popups (static
// samples, and buttons that ask the popup service for live ones).
Flickable {
    id: page

    readonly property real gap: MyScale.u(40)
    property int shadowStyle: 1
    property real stepValue: 1.0
    property real volume: 0.6
    property bool switchOn: true
    property int choice: 1
    readonly property MySimpleListController settingRows: MySheets.sample(MySheet.Select).controller
    // alone (the gallery tool) it draws its own popups; in the window the shell does
    property bool ownPopupLayer: false
    // what the navigator hands every page
    property QtObject router
    property string routeName
    property var routeArgument

    implicitWidth: MyScale.u(2600)
    implicitHeight: body.height + 2 * gap
    contentWidth: width
    contentHeight: body.height + 2 * gap
    boundsBehavior: Flickable.DragAndOvershootBounds

    Rectangle {
        parent: page
        anchors.fill: parent
        z: -1
        color: MyThemeStore.themeData.scaffoldBackgroundColor
    }

    // a slow action the gallery's loading button runs; the view ends it
    MyAsyncTap {
        id: slowTap
        onStarted: finishTimer.restart()
    }
    Timer {
        id: finishTimer
        interval: 2000
        onTriggered: slowTap.finish()
    }

    component Section: Column {
        property string title
        default property alias content: inner.data
        width: parent ? parent.width : 0
        spacing: MyScale.u(20)
        MyTextInnerLine { width: parent.width; text: parent.title; rFontSize: 50; sideSpacing: 16 }
        Column {
            id: inner
            x: MyScale.u(20)
            width: parent.width - MyScale.u(40)
            spacing: MyScale.u(24)
        }
    }

    component Block: MyDecoration {
        default property alias content: blockColumn.data
        width: parent ? parent.width : 0
        height: blockColumn.height + MyScale.u(60)
        decoration: { MyThemeStore.theme; MyScale.factor; return MyKit.contentBlockDecoration() }
        Column {
            id: blockColumn
            x: MyScale.u(30)
            y: MyScale.u(30)
            width: parent.width - MyScale.u(60)
            spacing: MyScale.u(24)
        }
    }

    Row {
        id: body
        x: page.gap
        y: page.gap
        spacing: page.gap * 1.5
        readonly property real columnWidth: (page.width - 2 * page.gap - spacing) / 2

        Column {
            width: body.columnWidth
            spacing: page.gap

            Section {
                title: "文字与标签"
                MyTextMain { text: "晴天 · 周杰伦"; width: parent.width }
                MyTextCross { text: "专辑《叶惠美》· 2003 · 时长 04:29"; width: parent.width }
                MyTextMain {
                    text: "细体主文字：单行居中，过长时以省略号结尾的一段说明文字"
                    textStyle: { MyThemeStore.theme; return MyText.mainStyle({ fontWeight: 400 }) }
                    width: parent.width
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignHCenter
                }
                MyTextMarquee {
                    width: parent.width * 0.6
                    text: "滚动文字：七里香 — 周杰伦 — 窗外的麻雀在电线杆上多嘴，你说这一句很有夏天的感觉"
                }
                Row {
                    spacing: MyScale.u(10)
                    MyTag { text: "无损" }
                    MyTag { text: "本地"; leadSvg: "music" }
                    MyTag { leadSvg: "heart" }
                    MyTagContent { text: "华语流行" }
                    MyTagContent { text: "2003" }
                }
                MyTextInnerLine { width: parent.width; text: "带图片的标题"; leaderSvgImg: "music" }
                Block {
                    MyTextCross { text: "文字阴影"; width: parent.width }
                    MyTextShadowChooser {
                        width: parent.width
                        current: page.shadowStyle
                        onChosen: style => page.shadowStyle = style
                    }
                }
                MyMarkdown {
                    width: parent.width
                    shrinkWrap: true
                    padding: [0, 0, 0, 0]
                    data: "**使用说明**：歌词文件与歌曲同名时会自动匹配。\n\n- 支持 LRC 与逐字歌词\n- 详见 [帮助文档](https://example.com/help)"
                }
            }

            Section {
                title: "图标"
                Row {
                    spacing: MyScale.u(30)
                    Repeater {
                        model: ["play", "pause", "previous", "next", "heart", "volume", "speed", "help", "done", "music"]
                        MySvg {
                            required property string modelData
                            name: modelData
                            size: MyScale.u(72)
                            color: MyThemeStore.theme.iconColor
                        }
                    }
                    MySvgImage { name: "music"; size: MyScale.u(72) }
                }
            }

            Section {
                title: "提示"
                Row {
                    spacing: MyScale.u(30)
                    MyPopupBox { kind: MyPopup.Toast; text: "已复制到剪贴板"; popupStyle: MyPopup.style }
                    MyPopupBox { kind: MyPopup.Success; text: "保存成功"; popupStyle: MyPopup.style }
                    MyPopupBox {
                        kind: MyPopup.Loading
                        text: "正在加载..."
                        popupStyle: MyPopup.style
                        detail: "已扫描 128 首"
                        stopText: "停止"
                    }
                }
                MySnackBarView {
                    width: parent.width
                    title: "已删除 3 首歌曲"
                    message: "可在 5 秒内撤销"
                    icon: "done"
                    buttonText: "撤销"
                }
                MySnackBarView { width: parent.width; title: "已加入播放列表" }
                Row {
                    spacing: MyScale.u(30)
                    MyBtn { text: "提示"; shadow: true; tapAction: () => MyPopup.toast("网络连接失败，请稍后再试") }
                    MyBtn { text: "成功"; shadow: true; tapAction: () => MyPopup.success("保存成功") }
                    MyBtn {
                        text: "加载"
                        shadow: true
                        tapAction: () => { MyPopup.loading("正在加载..."); MyPopup.close(2000) }
                    }
                    MyBtn {
                        text: "消息条"
                        shadow: true
                        tapAction: () => MyPopup.snack("已加入播放列表", "共 12 首歌曲", 3000)
                    }
                }
            }
        }

        Column {
            width: body.columnWidth
            spacing: page.gap

            Section {
                title: "按钮"
                Row {
                    spacing: MyScale.u(40)
                    MyBtn { svgName: "play"; text: "播放全部"; shadow: true; tapAction: () => {} }
                    MyBtn { svgName: "heart"; text: "收藏"; selected: true; shadow: true; tapAction: () => {} }
                    MyBtn { svgName: "music"; text: "未启用"; shadow: true }
                    MyBtn { svgName: "pause"; tapAction: () => {} }
                }
                Row {
                    spacing: MyScale.u(40)
                    MyBtn { text: " 确定 "; shadow: true; tapAction: () => {} }
                    MyBtn { objectName: "loadingBtn"; text: "同步中"; shadow: true; asyncTap: slowTap }
                    MyBtn { svgName: "next"; shadow: true; asyncTap: slowTap }
                    MyBtnHelpLink { url: "https://example.com/help" }
                    MySimpleBtnHelp { title: "使用帮助"; helpText: "说明" }
                }
                MyFullBtn { width: parent.width; text: "立即登录"; tapAction: () => {} }
                Block {
                    MyFullBtn {
                        width: parent.width
                        text: "导入本地歌曲"
                        svgName: "music"
                        selected: false
                        isInContentBlock: true
                        margin: [0, 0, 0, 0]
                        tapAction: () => {}
                    }
                    MyCtrlBtns {
                        width: parent.width
                        value: page.stepValue
                        toText: v => v.toFixed(2) + " 倍速"
                        isInContentBlock: true
                        onChosen: v => page.stepValue = v === null ? 1.0 : Math.max(0.25, Math.min(4, v))
                    }
                }
                MyContentButton {
                    width: parent.width
                    MyTextMain { anchors.verticalCenter: parent.verticalCenter; text: "均衡器" }
                    MySimpleBtnPointRight { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter }
                }
                MyContentButton {
                    width: parent.width
                    MyTextMain { anchors.verticalCenter: parent.verticalCenter; text: "跟随系统主题" }
                    MySimpleBtnRight { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter }
                }
            }

            Section {
                title: "进度条"
                MyProgressBase {
                    width: parent.width
                    interactive: true
                    showPosition: true
                    buildPositionText: (x, y) => {
                        const s = Math.round(x * 269)
                        return Math.floor(s / 60) + ":" + String(s % 60).padStart(2, "0")
                    }
                    onChanged: (x, y, moving) => page.volume = x
                    MyProgressBar { length: 0.82; color: MyThemeStore.theme.accentColor; animated: false }
                    MyProgressBar { length: page.volume }
                }
                MyProgressBase {
                    width: parent.width * 0.6
                    MyProgressBar { length: 0.35 }
                }
                Row {
                    spacing: MyScale.u(40)
                    MyLoadingDots { kind: "rotating"; size: MyScale.u(100) }
                    MyLoadingDots { kind: "three"; size: MyScale.u(100) }
                    MyLoadingDots { kind: "wave"; size: MyScale.u(100) }
                }
            }

            Section {
                title: "布局"
                MyAdaptiveVHLayout {
                    width: parent.width
                    height: MyScale.u(160)
                    rowBody: MyContentButton {
                        MyTextCross { anchors.verticalCenter: parent.verticalCenter; text: "横向布局：主体" }
                    }
                    rowSBody: MyContentButton {
                        MyTextCross { anchors.verticalCenter: parent.verticalCenter; text: "横向布局：副体" }
                    }
                    columnBody: MyContentButton {
                        MyTextCross { anchors.verticalCenter: parent.verticalCenter; text: "纵向布局" }
                    }
                }
                MySizedBox {
                    boxWidth: 400
                    boxHeight: 80
                    MyTextCross { text: "固定尺寸 400 × 80" }
                }
            }

            Section {
                title: "设置与输入"
                MySettingTitleContentBlock {
                    width: parent.width
                    title: "播放设置"
                    explain: "开关、选项与页面入口"
                    MySettingList {
                        width: parent.width
                        isInContent: true
                        shrinkWrap: true
                        controller: page.settingRows
                        selectedRows: [1]
                    }
                }
                MyInput {
                    width: parent.width
                    labelText: "歌单名称"
                    hintText: "请输入歌单名称"
                    errText: "名称不能为空"
                    regex: "^[\\w\\W]{1,1000}$"
                    countMaxLimit: 50
                    textObj: MyTextBox { value: "夏日午后" }
                }
                MyInputPasswd { width: parent.width; labelText: "密码"; textObj: MyTextBox {} }
                MyDropdownButton {
                    values: [null, 1, 2]
                    value: 1
                    rWidth: 600
                    toName: v => v === null ? "跟随系统" : v === 1 ? "浅色" : "深色"
                }
                MyTimePicker { hoursMinutes: true; height: MyScale.u(450) }
            }

            Section {
                title: "开关与选择文字"
                Row {
                    spacing: MyScale.u(40)
                    MySwitchBool { value: page.switchOn; onChanged: v => page.switchOn = v }
                    MySwitchBool { value: false; loading: true }
                }
                MySwitchText {
                    width: parent.width
                    values: [0, 1, 2]
                    texts: ["不清理", "清理缓存", "全部清理"]
                    value: page.choice
                    onChanged: v => page.choice = v
                }
                MyAdaptSwitchText {
                    width: parent.width * 0.5
                    values: [0, 1, 2]
                    toName: v => ["不清理", "清理缓存", "全部清理"][v]
                    value: page.choice
                    onChanged: v => page.choice = v
                }
                MySelectTextLineList {
                    width: parent.width
                    values: ["本地", "云盘", "最近"]
                    selected: "云盘"
                }
                MyAdaptSelectText {
                    isLine: false
                    itemWidth: 600
                    values: ["单曲", "专辑", "歌手"]
                    selected: "专辑"
                }
                MyShimmerSimpleList { width: parent.width; count: 2 }
            }

            Section {
                title: "弹窗"
                Flow {
                    width: parent.width
                    spacing: MyScale.u(30)
                    MyBtn { text: "询问"; shadow: true; tapAction: () => MySheets.alert("删除歌单", "确定要删除歌单吗？", () => MyPopup.toast("已删除")) }
                    MyBtn { text: "提示"; shadow: true; tapAction: () => MySheets.alert("用户协议", "请阅读并同意用户协议") }
                    MyBtn {
                        text: "单选"; shadow: true
                        tapAction: () => MySheets.selectSimple("播放音质", ["标准", "较高", "极高", "无损"], 1, i => MyPopup.toast("已选择 " + i), "音质越高，占用的流量越多")
                    }
                    MyBtn { text: "颜色"; shadow: true; tapAction: () => MySheets.selectColor("歌词颜色", "#FF66CCFF") }
                    MyBtn { text: "跳转"; shadow: true; tapAction: () => MySheets.launchUrl("https://example.com/help", "使用帮助") }
                    MyBtn {
                        text: "定时"; shadow: true
                        tapAction: () => MySheets.bottomSheet("定时停止播放", "qrc:/qt-project.org/imports/Wavenest/Shell/ClockingSheet.qml")
                    }
                    MySimpleBtnHelp { title: "睡眠模式"; helpText: "开启后，倒计时期间播放速度会**逐渐降低**，帮助入睡。" }
                }
            }
        }
    }

    Loader {
        active: page.ownPopupLayer
        sourceComponent: Item {
            parent: page
            anchors.fill: parent
            MyPopupLayer {}
            MySheetLayer {}
        }
    }
}
