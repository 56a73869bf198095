import QtQuick
import Quillon
import Wavenest.Shell

// "阿里云盘文件列表" ("/plugins/aliDrive/list", the drive id as argument): one drive of
// the bound account, page by page, with the drive search above. Back goes one
// folder up before it leaves the page.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "阿里云盘文件列表"

    AliDriveFiles {
        id: drive
        driveId: typeof page.routeArgument === "string" ? page.routeArgument : ""
    }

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
        if ((!drive.files || drive.files.backRequested()) && navigator)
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
                objectName: "aliDriveFiles"
                anchors { top: searchBar.bottom; topMargin: MyScale.u(20); left: parent.left; right: parent.right; bottom: parent.bottom }
                files: drive.files
            }
        }
    }

    MyListPromptLayer {}
}
