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

    title: page.pageState.title

    // made by the route for its style
    required property WvnLyricStylePage pageState

    // inline components do not see this file's ids: each is given the page state
    component Tip: MyTextCross {
        property WvnLyricStylePage styles: null
        visible: text !== ""
        text: styles ? styles.tip : ""
        rFontSize: 40
        wrapMode: Text.Wrap
        horizontalAlignment: styles && styles.style === "statuBar" ? Text.AlignHCenter : Text.AlignLeft
        padding: MyScale.u(50)
    }
    // the rows of one block; they stand together in the state's list
    component Block: MySettingContentBlock {
        id: block
        property WvnLyricStylePage styles: null
        property string name: ""
        readonly property int first: {
            const rows = styles ? styles.rows : []
            for (let i = 0; i < rows.length; ++i)
                if (rows[i].block === name)
                    return i
            return 0
        }
        readonly property int count: styles ? styles.rows.filter(r => r.block === name).length : 0
        visible: count > 0
        Column {
            id: blockColumn
            width: parent.width
            spacing: MyScale.u(40)
            // a count, not the rows: a change of a value keeps the controls (a slider mid-drag)
            Repeater {
                model: block.count
                delegate: LyricStyleRow {
                    required property int index
                    width: blockColumn.width
                    page: block.styles
                    rowIndex: block.first + index
                }
            }
        }
    }
    component Reset: MyFullBtn {
        property WvnLyricStylePage styles: null
        objectName: "resetStyle"
        text: "恢复默认样式"
        tapAction: () => { if (styles) styles.askReset() }
    }

    columnBuilder: Component {
        MyScrollView {
            id: column
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            Tip { width: column.width; styles: page.pageState }
            Block { width: column.width; name: "text"; styles: page.pageState }
            Block { width: column.width; name: "list"; styles: page.pageState }
            Block { width: column.width; name: "position"; styles: page.pageState }
            Reset { width: column.width; styles: page.pageState }
        }
    }
    rowBuilder: Component {
        MyScrollView {
            id: left
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            Tip { width: left.width; styles: page.pageState }
            Block { width: left.width; name: "text"; styles: page.pageState }
            Reset { width: left.width; styles: page.pageState }
        }
    }
    rowSecondaryBuilder: Component {
        MyScrollView {
            id: right
            axis: Qt.Vertical
            padding: [0, 0, 50, 0]
            Block { width: right.width; name: "list"; styles: page.pageState }
            Block { width: right.width; name: "position"; styles: page.pageState }
        }
    }
}
