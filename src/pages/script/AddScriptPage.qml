import QtQuick
import Quillon
import Wavenest.Shell

// "/script/addscript": makes a task of the given kind and hands it back.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    WvnScriptEditPage {
        id: pageEditor
        editing: false
        routeArgument: page.routeArgument
        onDone: result => { if (page.router) page.router.back(result) }
    }
    title: pageEditor.title

    body: Component {
        ScriptEditBody {
            editor: pageEditor
        }
    }
}
