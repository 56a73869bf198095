import QtQuick
import Quillon

// A song row's cover: 160 units at radius 25 in the list, 600 at 40 in the grid.
MySongIcon {
    property var row
    property int rowIndex
    property bool grid: false
    property bool manyRows: false
    radius: MyScale.r(grid ? 40 : 25)
    clearMemoryCacheWhenDispose: manyRows
    source: row ? row.cover : ""
}
