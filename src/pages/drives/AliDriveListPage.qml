import QtQuick
import Quillon
import Wavenest.Shell

// "阿里云盘文件列表" ("/plugins/aliDrive/list", the drive id as argument): one drive of
// the bound account, page by page, the drive search in its menu. Back goes one
// folder up before it leaves the page.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument
    property bool demo: false

    title: "阿里云盘文件列表"

    AliDriveFiles {
        id: drive
        demo: page.demo
        driveId: typeof page.routeArgument === "string" ? page.routeArgument : ""
    }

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
        if ((!drive.files || drive.files.backRequested()) && navigator)
            navigator.back()
    }
    focus: true
    Keys.onBackPressed: goBack()
    Keys.onEscapePressed: goBack()

    body: Component {
        CloudFolderList {
            objectName: "aliDriveFiles"
            files: drive.files
        }
    }

    MyListPromptLayer {}
}
