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

    WvnScriptEditPage {
        id: pageEditor
        editing: true
        routeArgument: page.sampleTask !== undefined ? page.sampleTask : page.routeArgument
        onDone: result => { if (page.router) page.router.back(result) }
    }
    title: pageEditor.title

    body: Component {
        ScriptEditBody {
            editor: pageEditor
        }
    }
}
