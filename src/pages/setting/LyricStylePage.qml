import QtQuick
import Quillon
import Wavenest.Shell

// The four lyric style pages ("/setting/lyric/desktopStyle", "statuBarStyle",
// "barrageStyle", "scrollStyle"), told apart by `style`. Two panes in a wide window
// (the tip, the text block and the reset button; the switches and the position
// block), one column in a narrow one.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    property string style: "desktop"

    title: styles.title

    WvnLyricStylePage { id: styles; style: page.style }

    function rowsOf(block) {
        return styles.rows.filter(r => r.block === block)
    }

    component Tip: MyTextCross {
        visible: text !== ""
        text: styles.tip
        rFontSize: 40
        wrapMode: Text.Wrap
        horizontalAlignment: page.style === "statuBar" ? Text.AlignHCenter : Text.AlignLeft
        padding: MyScale.u(50)
    }
    component Block: MySettingContentBlock {
        id: block
        property string name: ""
        visible: page.rowsOf(block.name).length > 0
        Column {
            width: parent.width
            spacing: MyScale.u(40)
            Repeater {
                model: page.rowsOf(block.name)
                delegate: LyricStyleRow { width: parent ? parent.width : 0; page: styles }
            }
        }
    }
    component Reset: MyFullBtn {
        objectName: "resetStyle"
        text: "恢复默认样式"
        tapAction: () => styles.askReset()
    }

    columnBuilder: Component {
        MyScrollView {
            id: column
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            Tip { width: column.width }
            Block { width: column.width; name: "text" }
            Block { width: column.width; name: "list" }
            Block { width: column.width; name: "position" }
            Reset { width: column.width }
        }
    }
    rowBuilder: Component {
        MyScrollView {
            id: left
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            Tip { width: left.width }
            Block { width: left.width; name: "text" }
            Reset { width: left.width }
        }
    }
    rowSecondaryBuilder: Component {
        MyScrollView {
            id: right
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            Block { width: right.width; name: "list" }
            Block { width: right.width; name: "position" }
        }
    }
}
