import QtQuick
import Quillon
import Wavenest.Shell

// "百度云盘文件列表" ("/plugins/baidupan/list"): the bound drive from its root, page by
// page, with the drive search above. Back goes one folder up before it leaves the page.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "百度云盘文件列表"

    BaiduPanFiles { id: drive }

    property QtObject navigator: null
    QtObject {
        id: backStep
        function back(result) { page.goBack() }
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
        Item {
            DriveSearchBar {
                id: searchBar
                width: parent.width
                files: drive.files
            }
            CloudFolderList {
                objectName: "baiduPanFiles"
                anchors { top: searchBar.bottom; topMargin: MyScale.u(20); left: parent.left; right: parent.right; bottom: parent.bottom }
                files: drive.files
            }
        }
    }

    MyListPromptLayer {}
}
