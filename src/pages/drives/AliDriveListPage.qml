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
    required property AliDriveFiles pageState

    title: "阿里云盘文件列表"

    readonly property AliDriveFiles drive: pageState

    property QtObject navigator: null
    QtObject {
        id: backStep
        function back(result) { page.goBack() }
        // the header's now-playing circle opens as with any page
        function open(name, argument) { return page.navigator ? page.navigator.open(name, argument) : null }
    }
    Component.onCompleted: {
        if (typeof routeArgument === "string")
            pageState.driveId = routeArgument
        navigator = router
        router = backStep
    }
    function goBack() {
        if ((!page.drive.files || page.drive.files.backRequested()) && navigator)
            navigator.back()
    }
    focus: true
    Keys.onBackPressed: goBack()
    Keys.onEscapePressed: goBack()

    body: Component {
        CloudFolderList {
            objectName: "aliDriveFiles"
            files: page.drive.files
        }
    }

    MyListPromptLayer {}
}
