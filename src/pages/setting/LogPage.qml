import QtQuick
import Quillon
import Wavenest.Shell

// "APP日志": the error log or the info log, newest first. Each row: the record's date
// and time, its prefix and messages, and its level.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "APP日志"

    WvnLogPage { id: logs }
    Component.onCompleted: logs.start()

    body: Component {
        Column {
            Item {
                id: switcher
                width: parent.width
                height: MyScale.u(150)
                Row {
                    anchors.fill: parent
                    Item {
                        width: parent.width / 2
                        height: parent.height
                        MyBtn {
                            objectName: "logErrorView"
                            anchors.centerIn: parent
                            text: "错误日志"
                            selected: logs.viewType
                            tapAction: () => logs.setViewType(true)
                        }
                    }
                    Item {
                        width: parent.width / 2
                        height: parent.height
                        MyBtn {
                            objectName: "logInfoView"
                            anchors.centerIn: parent
                            text: "信息日志"
                            selected: !logs.viewType
                            tapAction: () => logs.setViewType(false)
                        }
                    }
                }
            }
            MyTextCross {
                id: note
                objectName: "logNote"
                visible: logs.note !== ""
                width: parent.width
                height: visible ? implicitHeight + MyScale.u(20) : 0
                horizontalAlignment: Text.AlignHCenter
                text: logs.note
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MyList {
                objectName: "logList"
                width: parent.width
                height: parent.height - switcher.height - note.height
                store: logs.list
                itemLeading: whenHook
                itemInfo: infoHook
                itemActions: levelHook
            }
        }
    }

    Component {
        id: whenHook
        Column {
            property var row
            property int rowIndex
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            MyTextCross {
                text: parent.row ? parent.row.date : ""
                rFontSize: 36
                color: logs.dateColor
                maximumLineCount: 1
            }
            MyTextCross {
                text: parent.row ? parent.row.time : ""
                rFontSize: 36
                maximumLineCount: 1
            }
        }
    }
    Component {
        id: infoHook
        Column {
            id: info
            property var row
            property int rowIndex
            leftPadding: MyScale.u(30)
            rightPadding: MyScale.u(30)
            spacing: MyScale.u(10)
            MyTextMain {
                width: info.width - info.leftPadding - info.rightPadding
                text: info.row ? info.row.prefix : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.weight: Font.Normal
            }
            MyTextCross {
                width: info.width - info.leftPadding - info.rightPadding
                text: info.row ? info.row.msgs : ""
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    Component {
        id: levelHook
        Item {
            property var row
            property int rowIndex
            width: MyScale.u(200)
            height: MyScale.u(84)
            MyTextCross {
                objectName: "logLevel"
                anchors.centerIn: parent
                text: parent.row ? parent.row.level : ""
                rFontSize: 36
                color: parent.row ? parent.row.levelColor : logs.dateColor
                maximumLineCount: 1
            }
        }
    }

    MyListPromptLayer {}
}
