import QtQuick
import Quillon
import Wavenest.Shell

// "已选择的歌曲": the chosen songs in the order chosen; "subtract" takes one out.
ListView {
    id: list
    // a LocalSongPicker
    property QtObject picker: null
    objectName: "chosenList"
    clip: true
    model: picker ? picker.chosenRows : []
    delegate: Item {
        id: row
        required property var modelData
        required property int index
        width: list.width
        height: MyScale.u(150)
        Column {
            anchors { left: parent.left; right: remove.left; leftMargin: MyScale.u(30); rightMargin: MyScale.u(20)
                      verticalCenter: parent.verticalCenter }
            spacing: MyScale.u(8)
            MyTextMain { width: parent.width; text: row.modelData.name; elide: Text.ElideRight }
            MyTextCross { width: parent.width; text: row.modelData.artist; elide: Text.ElideRight }
        }
        MyBtn {
            id: remove
            objectName: "chosenRemove_" + row.index
            anchors { right: parent.right; rightMargin: MyScale.u(30); verticalCenter: parent.verticalCenter }
            svgName: "subtract"
            tapAction: () => list.picker.removeChosen(row.index)
        }
    }
    MyTextCross {
        anchors.centerIn: parent
        visible: list.count === 0
        text: "『空空如也』"
    }
}
