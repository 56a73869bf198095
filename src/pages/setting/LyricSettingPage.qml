import QtQuick
import Quillon
import Wavenest.Shell

// "歌词" ("/setting/lyric"): the desktop lyric's kind and switch, the ways to the style
// pages, the lyric switches, the global offset and the codec's note. One column in a
// narrow window; the offset and the codec move to the right half in a wide one.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument

    title: "歌词"

    required property WvnLyricSettingPage pageState

    component KindBlock: MySettingTitleContentBlock {
        id: kindBlock
        property WvnLyricSettingPage settings: null
        title: "悬浮歌词类型"
        explain: kindBlock.settings ? kindBlock.settings.kindExplain : ""
        MySwitchText {
            objectName: "overlayKindSwitch"
            width: parent.width
            values: [1, 3]
            texts: ["歌词弹幕", "桌面歌词"]
            value: kindBlock.settings ? kindBlock.settings.kind : 1
            onChanged: v => { if (kindBlock.settings) kindBlock.settings.chooseKind(v) }
        }
    }
    component MainRows: MySettingContentBlock {
        id: rows
        property WvnLyricSettingPage settings: null
        margin: [50, 20, 50, 20]
        MySettingList {
            objectName: "lyricSettingRows"
            width: parent.width
            isInContent: true
            shrinkWrap: true
            interactive: false
            controller: rows.settings ? rows.settings.controller : null
        }
    }
    component OffsetBlock: MySettingTitleContentBlock {
        id: offsetBlock
        property WvnLyricSettingPage settings: null
        title: "歌词偏移时间"
        explain: "歌词整体的偏移时间，对每一首歌、滚动歌词、悬浮歌词都有影响"
        LyricOffsetControl {
            width: parent.width
            value: offsetBlock.settings ? offsetBlock.settings.offset : 0
            side: offsetBlock.settings ? offsetBlock.settings.offsetLabel : ""
            isInContentBlock: true
            toText: v => offsetBlock.settings ? offsetBlock.settings.offsetText(v) : ""
            onChosen: v => { if (offsetBlock.settings) offsetBlock.settings.setOffset(v) }
        }
    }
    component CodecBlock: MySettingTitleContentBlock {
        id: codec
        property WvnLyricSettingPage settings: null
        title: "歌词编解码器"
        Column {
            width: parent.width
            MyMarkdown {
                width: parent.width
                shrinkWrap: true
                data: codec.settings ? codec.settings.codecNote : ""
            }
            MySettingList {
                objectName: "lyricCodecRows"
                width: parent.width
                isInContent: true
                shrinkWrap: true
                interactive: false
                controller: codec.settings ? codec.settings.codecController : null
            }
        }
    }

    columnBuilder: Component {
        MyScrollView {
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            KindBlock { width: page.width; settings: page.pageState }
            MainRows { width: page.width; settings: page.pageState }
            OffsetBlock { width: page.width; settings: page.pageState }
            CodecBlock { width: page.width; settings: page.pageState }
        }
    }
    rowBuilder: Component {
        MyScrollView {
            id: left
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            KindBlock { width: left.width; settings: page.pageState }
            MainRows { width: left.width; settings: page.pageState }
        }
    }
    rowSecondaryBuilder: Component {
        MyScrollView {
            id: right
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            OffsetBlock { width: right.width; settings: page.pageState }
            CodecBlock { width: right.width; settings: page.pageState }
        }
    }
}
