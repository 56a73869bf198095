import QtQuick
import Quillon
import Wavenest.Shell

// "音乐云盘": the used space and the capacity above (or beside) the cloud's files.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument

    // pictures come through the provider the singleton installs on this engine
    readonly property QtObject images: WvnImages

    title: "音乐云盘"
    // the order save writes the whole directory
    readonly property string helpLine: "保存顺序会覆盖整个云盘目录，多台设备同时修改时以最后保存的为准"

    // the cloud's list, made by the route (generated rows, nothing sent, on "/dev/cloudDemo")
    required property WvnMusicCloudList pageState

    Component {
        id: header
        Item {
            width: parent ? parent.width : 0
            height: MyScale.u(200)
            Item {
                id: accountIcon
                width: MyScale.u(120)
                height: parent.height
                MySvg {
                    anchors.centerIn: parent
                    name: "cloud"
                    size: MyScale.u(80)
                }
            }
            MyTextMain {
                objectName: "cloudHeader"
                anchors { left: accountIcon.right; right: parent.right; verticalCenter: parent.verticalCenter }
                text: page.pageState.headerText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    Component {
        id: listView
        MusicCloudListView {
            cloud: page.pageState
        }
    }

    columnBuilder: Component {
        Column {
            Loader { width: parent.width; sourceComponent: header }
            Loader {
                width: parent.width
                height: parent.height - MyScale.u(200)
                sourceComponent: listView
            }
        }
    }
    rowBuilder: Component {
        Row {
            Flickable {
                width: parent.width / 2
                height: parent.height
                contentHeight: side.height
                clip: true
                Column {
                    id: side
                    width: parent.width
                    Loader { width: parent.width; sourceComponent: header }
                    Item { width: 1; height: MyScale.u(50) }
                    MySvg {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "cloud"
                        size: Math.max(1, Math.min(parent.width / 2, MyScale.u(400)))
                    }
                    Item { width: 1; height: MyScale.u(70) }
                    MyTextCross {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: page.helpLine
                    }
                }
            }
            Loader {
                width: parent.width / 2
                height: parent.height
                sourceComponent: listView
            }
        }
    }

    MyListPromptLayer {}
}
