import QtQuick
import Quillon
import Wavenest.Shell

// "/script/addscript": makes a task of the given kind and hands it back.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    required property WvnScriptEditPage pageState
    Component.onCompleted: page.pageState.routeArgument = page.routeArgument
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
