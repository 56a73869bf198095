import QtQuick
import Quillon
import Wavenest.Shell

// "调整歌词时间" from the lyric menu: the offset every song and lyric view follows.
Item {
    id: root

    property MusicWarpOffsetSheet sheet: null

    implicitHeight: block.height + MyScale.u(60)

    MyDecoration {
        id: block
        x: MyScale.u(30)
        y: MyScale.u(30)
        width: parent.width - MyScale.u(60)
        height: column.height + MyScale.u(40)
        decoration: { MyThemeStore.theme; MyScale.factor; return MyKit.contentBlockDecoration() }
        Column {
            id: column
            x: MyScale.u(30)
            y: MyScale.u(20)
            width: parent.width - MyScale.u(60)
            spacing: MyScale.u(20)
            MyTextCross {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "这对所有歌曲、滚动歌词、悬浮歌词都有影响"
            }
            MyCtrlBtns {
                objectName: "globalOffset"
                width: parent.width
                isInContentBlock: true
                svgName: ""
                value: root.sheet ? root.sheet.offset : 0
                toText: v => root.sheet ? root.sheet.valueText : ""
                onChosen: v => {
                    if (!root.sheet)
                        return
                    if (v === null)
                        root.sheet.reset()
                    else
                        root.sheet.step(v - root.sheet.offset)
                }
            }
        }
    }
}
