import QtQuick
import Quillon

// The songs of the local library as a list: name, a "link" tag when the file's digest
// is known, the artist; above it the play control, the count and the rescan control.
// One component, so the songs tab can take the song list view in one place.
MyList {
    id: root

    property QtObject view: null // WvnLocalSongs
    property Component tipLine: null

    store: view ? view.songs : MyListDefaults.none
    header: tipLine
    itemLeading: leadingHook
    itemInfo: infoHook
    controlContent: controlHook
    empty: emptyHook

    Component {
        id: leadingHook
        Item {
            property var row
            property int rowIndex
            MySvg {
                anchors.centerIn: parent
                name: "music"
                size: parent.width * 0.6
            }
        }
    }
    Component {
        id: infoHook
        Column {
            property var row
            property int rowIndex
            spacing: MyScale.u(10)
            leftPadding: MyScale.u(30)
            MyTextMain {
                width: parent.width - parent.leftPadding
                text: row ? row.name : ""
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                spacing: MyScale.u(12)
                width: parent.width - parent.leftPadding
                MyTag {
                    visible: row ? row.hasMd5 : false
                    text: "link"
                }
                MyTextCross {
                    width: parent.width - (x > 0 ? x : 0)
                    visible: row ? row.artist !== "" : false
                    text: row ? row.artist : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
    Component {
        id: controlHook
        Item {
            implicitHeight: MyScale.u(100)
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: MyScale.u(20)
                MyListKitBtn {
                    objectName: "playAll"
                    visible: root.store && !root.store.isEdit
                    svgName: "play"
                    active: root.store ? root.store.count > 0 : false
                    onTapped: root.view.playAll()
                }
                MyTag {
                    anchors.verticalCenter: parent.verticalCenter
                    text: !root.store ? "0"
                        : (root.store.isEdit && root.store.checkCount > 0
                           ? root.store.checkCount + "/" + root.store.count : String(root.store.count))
                }
            }
            MyListKitBtn {
                objectName: "rescan"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: root.store && !root.store.isEdit
                svgName: "reload"
                busy: root.view ? root.view.isScanning : false
                onTapped: root.view.requestLoad(1)
            }
        }
    }
    Component {
        id: emptyHook
        Column {
            width: root.width
            height: MyScale.u(600)
            spacing: MyScale.u(60)
            topPadding: MyScale.u(150)
            MyTextCross {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "『空空如也』"
            }
            MyBtn {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "扫描本地歌曲"
                tapAction: () => { if (root.view && !root.view.isScanning) root.view.requestLoad(1) }
            }
        }
    }
}
