import QtQuick
import Quillon
import Wavenest.Shell

// "音效" ("/plugins/audioEffect"): the five sound effects; the one in use offers
// "取消使用", every other " 使用 ". In a wide window the picture "wave" stands in the
// left half and the list in the right.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument
    required property WvnAudioEffectPage pageState

    title: "音效"

    Component {
        id: effectList
        MySettingContentBlock {
            margin: [50, 20, 50, 50]
            padding: [20, 20, 20, 20]
            MyList {
                objectName: "audioEffectList"
                anchors.fill: parent
                store: page.pageState.list
                itemInfo: infoHook
                itemActions: buttonHook
            }
        }
    }
    columnBuilder: effectList
    rowBuilder: Component {
        Item {
            MyPageSvgImg {
                anchors.centerIn: parent
                svgName: "wave"
            }
        }
    }
    rowSecondaryBuilder: effectList

    Component {
        id: infoHook
        Column {
            id: info
            property var row
            property int rowIndex
            leftPadding: MyScale.u(30)
            spacing: MyScale.u(10)
            MyTextMain {
                width: info.width - info.leftPadding
                text: info.row ? info.row.title : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.weight: Font.Normal
            }
            MyTextCross {
                visible: text !== ""
                width: info.width - info.leftPadding
                text: info.row ? info.row.second : ""
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    Component {
        id: buttonHook
        MyBtn {
            property var row
            property int rowIndex
            readonly property int code: row ? row.code : 0
            objectName: "audioEffectBtn" + code
            text: { page.pageState.current; return page.pageState.buttonText(code) }
            selected: code !== 0 && code === page.pageState.current
            shadow: !selected
            tapAction: () => page.pageState.tapButton(code)
        }
    }
}
