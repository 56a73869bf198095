import QtQuick
import Quillon
import Wavenest.Shell

// "均衡器": the header (the chosen preset, help and the equaliser switch) over the
// chosen preset's bands, one gain bar each.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "均衡器"

    required property MusicEQSettingPage pageState
    Component.onCompleted: page.pageState.init()

    body: Component {
        Column {
            Row {
                id: header
                objectName: "eqHeader"
                width: parent.width
                height: MyScale.u(150)
                spacing: MyScale.u(30)
                leftPadding: MyScale.u(50)
                rightPadding: MyScale.u(50)
                MyTextMain {
                    id: caption
                    anchors.verticalCenter: parent.verticalCenter
                    text: "均衡器"
                }
                MyBtn {
                    objectName: "eqPresetBtn"
                    anchors.verticalCenter: parent.verticalCenter
                    width: header.width - header.leftPadding - header.rightPadding - caption.width
                           - help.width - toggle.width - 3 * header.spacing
                    text: "配置: " + page.pageState.presetName
                    tapAction: () => page.pageState.openPresets()
                }
                MySimpleBtnHelp {
                    id: help
                    anchors.verticalCenter: parent.verticalCenter
                    title: "均衡器"
                    helpText: page.pageState.helpText
                }
                MySwitchBool {
                    id: toggle
                    objectName: "eqSwitch"
                    anchors.verticalCenter: parent.verticalCenter
                    value: page.pageState.enabled
                    onChanged: (v) => page.pageState.setEnable(v)
                }
            }
            MyList {
                id: bands
                objectName: "eqBands"
                width: parent.width
                height: parent.height - header.height
                store: page.pageState.controller
                itemInfo: hzHook
                itemActions: gainHook
                empty: emptyHook
            }
        }
    }

    Component {
        id: hzHook
        MyTextMain {
            property var row
            property int rowIndex
            leftPadding: MyScale.u(30)
            text: row ? row.hz : ""
            maximumLineCount: 1
            elide: Text.ElideRight
            font.weight: Font.Normal
        }
    }
    Component {
        id: gainHook
        MyVerticalSlider {
            id: slider
            property var row
            property int rowIndex
            // the frequency keeps a fixed column at the start of the row
            width: Math.max(MyScale.u(300), page.width - MyScale.u(400))
            hzText: row ? row.hz : ""
            value: row ? row.gain : 0
            min: -20
            max: 20
            onChanged: (v) => page.pageState.setGain(slider.rowIndex, v)
            onEditRequested: (title) => page.pageState.editGain(slider.rowIndex, title)
        }
    }
    Component {
        id: emptyHook
        Column {
            height: MyScale.u(600)
            spacing: MyScale.u(50)
            topPadding: MyScale.u(150)
            MyTextCross {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "『空空如也』"
            }
            MyBtn {
                objectName: "eqAddBands"
                anchors.horizontalCenter: parent.horizontalCenter
                svgName: "addtion"
                text: "添加频率"
                tapAction: () => page.pageState.addBands()
            }
        }
    }
}
