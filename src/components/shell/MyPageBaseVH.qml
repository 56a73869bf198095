import QtQuick
import Quillon
import Wavenest.Shell

// A scaffold whose body is the column view in portrait windows and the row view (with
// an optional second pane) in landscape ones.
MyPageBase {
    id: root

    property Component columnBuilder: null
    property Component rowBuilder: null
    property Component rowSecondaryBuilder: null

    body: Component {
        MyAdaptiveVHLayout {
            columnBody: root.columnBuilder
            rowBody: root.rowBuilder
            rowSBody: root.rowSecondaryBuilder
        }
    }
}
