import QtQuick
import Quillon
import Wavenest.Shell

// The "缓存时长限制" sheet's content: the note and an hours-and-minutes picker; each turn
// is remembered by the page, whose confirm button under it applies the length. In a
// wide sheet the picker and the note stand side by side.
Item {
    id: root
    property QtObject page: null
    property int initialSeconds: 0
    property bool isColumn: width < MyScale.u(1400)

    readonly property string note: "• 默认 15分钟，选择时长应在 5分钟 或以上\n• 注意：无特别需要请勿修改该设置。允许的时长太长可能会缓存到很大的文件，这可能导致占用大量网络资源和存储空间！"

    implicitWidth: MyScale.u(900)
    implicitHeight: root.isColumn ? noteView.height + picker.height + MyScale.u(100)
                                  : Math.max(noteView.height, picker.height) + MyScale.u(60)

    MyTimePicker {
        id: picker
        objectName: "cacheLimitPicker"
        x: root.isColumn ? (root.width - width) / 2 : MyScale.u(30)
        y: root.isColumn ? noteView.height + MyScale.u(60) : MyScale.u(30)
        height: MyScale.u(450)
        hoursMinutes: true
        initialSeconds: root.initialSeconds
        onChanged: seconds => { if (root.page) root.page.turnLimit(seconds) }
    }
    MyMarkdown {
        id: noteView
        x: root.isColumn ? 0 : picker.x + picker.width + MyScale.u(40)
        y: MyScale.u(30)
        width: root.isColumn ? root.width : root.width - x
        shrinkWrap: true
        padding: [30, 30, 0, 0]
        data: root.note.replace(/\n/g, "\n\n")
    }
}
