import QtQuick
import Quillon
import Wavenest.Shell

// "百度云盘文件列表" ("/plugins/baidupan/list"): the bound drive from its root, page by
// page, the drive search in its menu. Back goes one folder up before it leaves the page.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument
    property bool demo: false

    title: "百度云盘文件列表"

    BaiduPanFiles { id: drive; demo: page.demo }

    property QtObject navigator: null
    QtObject {
        id: backStep
        function back(result) { page.goBack() }
        // the header's now-playing circle opens as with any page
        function open(name, argument) { return page.navigator ? page.navigator.open(name, argument) : null }
    }
    Component.onCompleted: {
        navigator = router
        router = backStep
    }
    function goBack() {
        if (drive.files.backRequested() && navigator)
            navigator.back()
    }
    focus: true
    Keys.onBackPressed: goBack()
    Keys.onEscapePressed: goBack()

    body: Component {
        CloudFolderList {
            objectName: "baiduPanFiles"
            files: drive.files
        }
    }

    MyListPromptLayer {}
}
