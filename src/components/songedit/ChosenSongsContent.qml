import QtQuick
import Quillon
import Wavenest.Shell

// "已选择的歌曲": the chosen songs in selection mode (ticks, " 全选 ", "取消选择"),
// each row with "subtract" to drop it.
PlaylistSongs {
    id: root
    // a WvnChosenSongs
    objectName: "chosenSongs"
    controlContent: null
    itemActions: Component {
        Item {
            id: box
            property var row
            property int rowIndex
            implicitWidth: MyScale.u(110)
            implicitHeight: MyScale.u(110)
            MyBtn {
                objectName: "chosenRemove_" + box.rowIndex
                anchors.centerIn: parent
                svgName: "subtract"
                size: MyScale.u(90)
                tapAction: () => root.songs.removeRow(box.rowIndex)
            }
        }
    }
}
