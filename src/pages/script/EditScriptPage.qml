import QtQuick
import Quillon
import Wavenest.Shell

// "/script/editscript": changes a copy of a task and hands it back when saved.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument
    // a task shown in place of the route's argument (the gallery route)
    property var sampleTask: undefined

    required property WvnScriptEditPage pageState
    Component.onCompleted: page.pageState.routeArgument = page.sampleTask !== undefined ? page.sampleTask : page.routeArgument
    Connections {
        target: page.pageState
        function onDone(result) { if (page.router) page.router.back(result) }
    }
    title: page.pageState.title

    body: Component {
        ScriptEditBody {
            editor: page.pageState
        }
    }
}
