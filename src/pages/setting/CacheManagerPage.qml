import QtQuick
import Quillon
import Wavenest.Shell

// "缓存/下载" ("/setting/cacheManager"): the cache block, the data block and the download
// block; one column in a portrait window, the cache block on the left and the other two
// on the right in a wide one. Sizes, rows and steps are WvnCacheManagerPage's.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument

    title: "缓存/下载"

    required property WvnCacheManagerPage pageState

    // the centred "占用：" line with a measured size
    component SizeLine: Item {
        property string size: ""
        width: parent ? parent.width : 0
        implicitHeight: line.implicitHeight + MyScale.u(60)
        MyTextMain {
            id: line
            anchors.centerIn: parent
            text: "占用：" + parent.size
        }
    }
    component CacheBlock: MySettingTitleContentBlock {
        id: cacheBlock
        property WvnCacheManagerPage ctl: null
        title: "缓存"
        Column {
            width: parent.width
            MyMarkdown {
                width: parent.width
                shrinkWrap: true
                padding: [0, 0, 0, 0]
                data: "* 缓存包含了图片，音乐，以及本地歌曲的缩略图等文件。\n* 用空间换时间的典型例子。\n* 占用的空间一般比较大，但它可以大幅提高速度、节省流量，甚至无网络时也能流畅使用APP。\n* 清理后可重新下载或生成。\n"
            }
            SizeLine { objectName: "cacheSize"; size: cacheBlock.ctl ? cacheBlock.ctl.cacheSizeText : "" }
            MySettingList {
                objectName: "cacheRows"
                width: parent.width
                isInContent: true
                shrinkWrap: true
                interactive: false
                controller: cacheBlock.ctl ? cacheBlock.ctl.cacheController : null
            }
        }
    }
    component DataBlock: MySettingTitleContentBlock {
        id: dataBlock
        property WvnCacheManagerPage ctl: null
        title: "数据"
        Column {
            width: parent.width
            MyMarkdown {
                width: parent.width
                shrinkWrap: true
                padding: [0, 0, 0, 0]
                data: "* 数据一般占用很小，但很重要。\n* 清理数据会丢失 登录状态/设置记录/本地歌曲扫描记录 等信息。\n"
            }
            SizeLine { objectName: "dbSize"; size: dataBlock.ctl ? dataBlock.ctl.dbSizeText : "" }
            MyFullBtn {
                objectName: "clearData"
                width: parent.width
                text: "清理数据"
                isInContentBlock: true
                tapAction: () => { if (dataBlock.ctl) dataBlock.ctl.askClearData() }
            }
        }
    }
    component DownloadBlock: MySettingTitleContentBlock {
        id: downloadBlock
        property WvnCacheManagerPage ctl: null
        title: "下载管理"
        Column {
            width: parent.width
            MySettingList {
                objectName: "downloadRows"
                width: parent.width
                isInContent: true
                shrinkWrap: true
                interactive: false
                controller: downloadBlock.ctl ? downloadBlock.ctl.downloadController : null
            }
            MyFullBtn {
                objectName: "restoreDownload"
                width: parent.width
                text: "恢复默认设置"
                isInContentBlock: true
                tapAction: () => { if (downloadBlock.ctl) downloadBlock.ctl.askRestoreDownload() }
            }
        }
    }

    columnBuilder: Component {
        MyScrollView {
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            CacheBlock { width: page.width; ctl: page.pageState }
            DataBlock { width: page.width; ctl: page.pageState }
            DownloadBlock { width: page.width; ctl: page.pageState }
        }
    }
    rowBuilder: Component {
        MyScrollView {
            id: left
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            CacheBlock { width: left.width; ctl: page.pageState }
        }
    }
    rowSecondaryBuilder: Component {
        MyScrollView {
            id: right
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            DataBlock { width: right.width; ctl: page.pageState }
            DownloadBlock { width: right.width; ctl: page.pageState }
        }
    }
}
