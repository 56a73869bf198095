import QtQuick
import Quillon

// Where the list framework's questions (MyListPrompts) show: they open as the kit's
// sheets, drawn by the window's sheet layer, or by this one on a view that has none.
Item {
    anchors.fill: parent
    z: 100
    MySheetLayer {}
}
