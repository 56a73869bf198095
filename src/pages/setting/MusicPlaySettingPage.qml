import QtQuick
import Quillon
import Wavenest.Shell

// "音视频播放" ("/setting/musicplay"): the audio quality, the general playback rows and
// the engine rows ("Libmpv设置项"). One list in a portrait window; in a wide one the
// engine rows move to the right half. The rows are WvnMusicPlaySettingPage's.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument

    title: "音视频播放"

    required property WvnMusicPlaySettingPage pageState

    // inline components do not see this file's ids: each block is given the page object
    component QualityBlock: MySettingTitleContentBlock {
        id: quality
        property WvnMusicPlaySettingPage settings: null
        title: "音质选择"
        explain: quality.settings ? quality.settings.qualityExplain : ""
        MyDropdownButton {
            objectName: "qualityDropdown"
            width: parent.width
            values: quality.settings ? quality.settings.qualityValues : []
            value: quality.settings ? quality.settings.quality : null
            toName: v => quality.settings ? quality.settings.qualityName(v) : ""
            onChanged: v => { if (quality.settings) quality.settings.chooseQuality(v) }
        }
    }
    component GeneralBlock: MySettingContentBlock {
        id: general
        property WvnMusicPlaySettingPage settings: null
        margin: [50, 20, 50, 20]
        MySettingList {
            objectName: "musicPlayGeneral"
            width: parent.width
            isInContent: true
            shrinkWrap: true
            interactive: false
            controller: general.settings ? general.settings.controller : null
        }
    }
    component LibmkBlock: MySettingTitleContentBlock {
        id: libmk
        property WvnMusicPlaySettingPage settings: null
        title: "Libmpv设置项"
        MySettingList {
            objectName: "musicPlayLibmk"
            width: parent.width
            isInContent: true
            shrinkWrap: true
            interactive: false
            controller: libmk.settings ? libmk.settings.libmkController : null
        }
    }

    columnBuilder: Component {
        MyScrollView {
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            QualityBlock { width: page.width; settings: page.pageState }
            GeneralBlock { width: page.width; settings: page.pageState }
            LibmkBlock { width: page.width; settings: page.pageState }
        }
    }
    rowBuilder: Component {
        MyScrollView {
            id: left
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            QualityBlock { width: left.width; settings: page.pageState }
            GeneralBlock { width: left.width; settings: page.pageState }
        }
    }
    rowSecondaryBuilder: Component {
        MyScrollView {
            id: right
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            LibmkBlock { width: right.width; settings: page.pageState }
        }
    }
}
