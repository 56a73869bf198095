import QtQuick
import Quillon
import Wavenest.Shell

// One control of a lyric style page, drawn by its type; every change goes back to the
// page state, which clamps and applies it.
Column {
    id: row

    property WvnLyricStylePage page: null
    property int rowIndex: 0
    readonly property var r: page && rowIndex < page.rows.length ? page.rows[rowIndex]
                                                                : ({ type: "", key: "", title: "", secondary: "" })

    spacing: MyScale.u(20)

    Item {
        width: row.width
        height: Math.max(title.implicitHeight, trailing.implicitHeight)
        MyTextMain {
            id: title
            anchors.left: parent.left
            anchors.right: trailing.left
            anchors.verticalCenter: parent.verticalCenter
            text: row.r.title
            rFontSize: 46
            elide: Text.ElideRight
        }
        Loader {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: row.r.type === "switch" ? switchView : row.r.type === "color" ? colorView : null
        }
    }
    MyTextCross {
        width: row.width
        visible: row.r.secondary !== ""
        text: row.r.secondary
        rFontSize: 38
        wrapMode: Text.Wrap
    }
    Loader {
        width: row.width
        sourceComponent: row.r.type === "step" ? stepView
                         : row.r.type === "offset" ? offsetView
                         : row.r.type === "shadow" ? shadowView
                         : row.r.type === "align" ? alignView
                         : row.r.type === "slider" ? sliderView : null
    }

    Component {
        id: switchView
        MySwitchBool {
            value: row.r.value === true
            onChanged: v => row.page.toggle(row.r.key)
        }
    }
    Component {
        id: colorView
        Row {
            spacing: MyScale.u(20)
            MyTextCross {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.r.label !== ""
                text: row.r.label
                rFontSize: 40
            }
            MySvg {
                objectName: "colorSwatch"
                name: "textSize"
                size: MyScale.u(80)
                color: row.r.color
                TapHandler { onTapped: row.page.pickColor(row.r.key) }
            }
        }
    }
    Component {
        id: stepView
        Item {
            implicitHeight: MyScale.u(200)
            Row {
                anchors.centerIn: parent
                spacing: MyScale.u(50)
                MyBtn {
                    objectName: "stepLess_" + row.r.key
                    svgName: "subtract"
                    tapAction: () => row.page.step(row.r.key, -1)
                }
                MyBtn {
                    objectName: "stepValue"
                    svgName: row.r.icon || ""
                    text: row.r.label
                    shadow: true
                    isInContentBlock: true
                    tapAction: () => row.page.resetField(row.r.key)
                }
                MyBtn {
                    objectName: "stepMore_" + row.r.key
                    svgName: "addtion"
                    tapAction: () => row.page.step(row.r.key, 1)
                }
            }
        }
    }
    Component {
        id: offsetView
        LyricOffsetControl {
            value: row.r.value
            side: row.r.side
            isInContentBlock: true
            toText: v => row.r.label
            // the stepper hands back the value it wants; the page steps by the same amounts
            onChosen: v => {
                if (v === null || v === undefined)
                    row.page.resetField(row.r.key)
                else {
                    const d = v - row.r.value
                    row.page.step(row.r.key, (d < 0 ? -1 : 1) * (Math.abs(d) >= 0.5 ? 10 : 1))
                }
            }
        }
    }
    Component {
        id: shadowView
        MyTextShadowChooser {
            current: row.r.value
            onChosen: style => row.page.choose(row.r.key, style)
        }
    }
    Component {
        id: alignView
        MySwitchText {
            values: [1, 2, 3]
            texts: ["居左", "居中", "居右"]
            value: row.r.value
            onChanged: v => row.page.choose(row.r.key, v)
        }
    }
    Component {
        id: sliderView
        MyProgressBase {
            objectName: "styleSlider"
            implicitHeight: MyScale.u(70)
            interactive: true
            // the row is written when the slider settles, not at every step of a drag
            onChanged: (x, y, isMoving) => row.page.slide(row.r.key, x, !isMoving)
            onReleased: (x, y) => row.page.slide(row.r.key, x, true)
            MyProgressBar { length: row.r.position }
        }
    }
}
