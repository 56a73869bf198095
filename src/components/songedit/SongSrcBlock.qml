import QtQuick
import Quillon
import Wavenest.Shell

// The source block of the song forms: the kind select over the kinds offered, then the
// fields of the current source's kind, and for the video site the part-number row.
MySettingTitleContentBlock {
    id: root
    // a WvnSongEditor
    property QtObject form: null

    title: "音源"
    explain: form ? form.kindExplain : ""

    Column {
        width: parent ? parent.width : 0
        MySelectTextLineList {
            objectName: "srcKindSelect"
            width: parent.width
            height: MyScale.u(100)
            values: root.form ? root.form.kindLabels.map((_, i) => i) : []
            selected: root.form ? root.form.kindIndex : -1
            toName: i => root.form.kindLabels[i]
            onTap: i => root.form.selectKind(i)
        }
        Item { width: 1; height: MyScale.u(30) }

        // the id of the video site, with its import
        MyInput {
            objectName: "srcBiliInput"
            visible: root.form && root.form.fields === "bili"
            width: parent.width
            textObj: root.form ? root.form.srcBox : null
            labelText: "AV号、BV号、AU号"
            regex: "((BV|bv|Bv|bV)[\\da-zA-Z]{10})|((AV|av|Av|aV)\\d+)|((AU|au|Au|aU)\\d+)"
            onChanged: t => { if (visible) root.form.setSrc(t) }
            onSubmitted: root.form.importBili()
            rightBtn: Component {
                MyBtn {
                    objectName: "srcImportBtn"
                    svgName: "download"
                    text: "导入"
                    tapAction: () => root.form.importBili()
                }
            }
        }
        MyInput {
            objectName: "srcUrlInput"
            visible: root.form && (root.form.fields === "url" || root.form.fields === "raw")
            width: parent.width
            textObj: root.form ? root.form.srcBox : null
            labelText: root.form && root.form.fields === "url" ? "音乐链接" : ""
            onChanged: t => { if (visible) root.form.setSrc(t) }
        }
        // a path shown with its file name, and the picker
        Item {
            visible: root.form && ["local", "myid", "webdav", "drive"].indexOf(root.form.fields) >= 0
            width: parent.width
            height: visible ? Math.max(pathCol.height, pickBtn.height) : 0
            Column {
                id: pathCol
                anchors { left: parent.left; right: pickBtn.left; rightMargin: MyScale.u(20) }
                spacing: MyScale.u(8)
                MyTextCross {
                    objectName: "srcPathText"
                    width: parent.width
                    elide: Text.ElideMiddle
                    text: root.form ? root.form.srcShown : ""
                }
                MyTextMain {
                    objectName: "srcFileName"
                    visible: root.form && (root.form.fields === "local" || root.form.fields === "webdav")
                    width: parent.width
                    elide: Text.ElideMiddle
                    text: root.form ? root.form.srcFileName : ""
                }
            }
            MyBtn {
                id: pickBtn
                objectName: "srcPickBtn"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: root.form && root.form.fields !== "drive" && root.form.canPick
                text: " 选择 "
                tapAction: () => root.form.pick()
            }
        }
        // the part of a video with several parts
        Column {
            visible: root.form && root.form.fields === "bili"
            width: parent.width
            Item {
                width: parent.width
                height: pindexInput.height
                MyInput {
                    id: pindexInput
                    objectName: "srcPindexInput"
                    anchors { left: parent.left; right: partBtn.left }
                    textObj: root.form ? root.form.pindexBox : null
                    labelText: "第几个视频"
                    regex: "^[1-9]\\d*$"
                    onChanged: t => { if (parent.parent.visible) root.form.setPindex(t) }
                }
                MyBtn {
                    id: partBtn
                    objectName: "srcPartBtn"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    visible: root.form && root.form.canPick
                    text: " 选择 "
                    tapAction: () => root.form.pickPart()
                }
            }
            Item { width: 1; height: MyScale.u(30) }
            MyTextCross {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "如果这是视频合集，您可以选择具体哪一集"
            }
        }
    }
}
