import QtQuick
import Quillon
import Wavenest.Shell

// "/hello": the welcome, three tabs of tips (help, recommended features, what is new)
// and " 开始使用 ", which goes back to the page beneath. HelloPageCtrl (C++) holds the
// tips and decides what a tap does.
Item {
    id: page

    property QtObject router
    property string routeName
    property var routeArgument

    required property HelloPageCtrl pageState

    MyWindowBase {
        anchors.fill: parent

        Column {
            anchors.fill: parent
            anchors.margins: MyScale.u(30)
            spacing: MyScale.u(20)

            Item {
                id: header
                width: parent.width
                height: MyScale.u(180)
                MyTextMain {
                    anchors.centerIn: parent
                    text: "欢迎使用塔文"
                    rFontSize: 70
                }
            }
            Row {
                id: tabs
                width: parent.width
                height: MyScale.u(100)
                Repeater {
                    model: ["使用帮助", "推荐功能", "新功能"]
                    MySelectTextLine {
                        required property string modelData
                        required property int index
                        width: parent.width / 3
                        text: modelData
                        isSelect: HelloPageState.showType === index
                        onTapped: HelloPageState.showType = index
                    }
                }
            }
            ListView {
                id: list
                objectName: "helloTips"
                width: parent.width
                height: parent.height - header.height - tabs.height - startBox.height - 3 * parent.spacing
                clip: true
                boundsBehavior: Flickable.DragAndOvershootBounds
                spacing: MyScale.u(20)
                model: page.pageState.tips
                // a new tab starts at the top
                Connections {
                    target: HelloPageState
                    function onShowTypeChanged() { list.positionViewAtBeginning() }
                }
                delegate: MySettingContentBlock {
                    id: tip
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    margin: [0, 0, 0, 0]
                    padding: [50, 40, 50, 40]
                    Item {
                        width: parent.width
                        height: texts.implicitHeight
                        Column {
                            id: texts
                            width: parent.width - (tip.modelData.arrow ? MyScale.u(100) : 0)
                            spacing: MyScale.u(15)
                            MyTextMain {
                                width: parent.width
                                text: tip.modelData.title
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                            MyTextCross {
                                width: parent.width
                                visible: tip.modelData.content !== ""
                                text: tip.modelData.content
                                wrapMode: Text.Wrap
                                elide: Text.ElideNone
                            }
                        }
                        MySimpleBtnPointRight {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: tip.modelData.arrow
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: tip.modelData.arrow ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: page.pageState.tap(tip.index)
                        }
                    }
                }
            }
            Item {
                id: startBox
                width: parent.width
                height: MyScale.u(200)
                MyBtn {
                    anchors.centerIn: parent
                    svgName: "up"
                    text: " 开始使用 "
                    selected: true
                    shadow: true
                    tapAction: () => page.pageState.start()
                }
            }
        }
    }
}
