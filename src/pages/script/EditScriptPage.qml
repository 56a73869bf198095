import QtQuick
import Quillon
import Wavenest.Shell

// "/script/editscript": changes a copy of a task and hands it back when saved.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    WvnScriptEditPage {
        id: state
        editing: true
        routeArgument: page.routeArgument
        onDone: result => { if (page.router) page.router.back(result) }
    }
    title: state.title

    body: Component {
        ScriptEditBody {
            state: state
        }
    }
}
