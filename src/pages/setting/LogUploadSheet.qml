import QtQuick
import Quillon
import Wavenest.Shell

// "上传日志": the status line, the upload's progress and the button that closes the
// sheet once the upload is over.
Item {
    id: root
    property QtObject upload: null // WvnLogUpload
    property bool isColumn: true

    implicitWidth: MyScale.u(900)
    implicitHeight: MyScale.u(600)

    Connections {
        target: root.upload
        function onCloseRequested() { MySheets.back() }
    }

    Column {
        anchors.fill: parent

        MyTextMain {
            objectName: "logUploadStatus"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.upload ? root.upload.statusText : ""
        }
        Item {
            width: parent.width
            height: MyScale.u(150)
            MyProgressBase {
                x: MyScale.u(100)
                width: parent.width - 2 * MyScale.u(100)
                height: Math.min(implicitHeight, parent.height)
                anchors.verticalCenter: parent.verticalCenter
                MyProgressBar {
                    objectName: "logUploadProgress"
                    length: root.upload ? root.upload.progress : 0
                }
            }
        }
        Item {
            width: parent.width
            height: Math.max(0, root.height - y - MyScale.u(200))
        }
        Item {
            width: parent.width
            height: MyScale.u(200)
            MyBtn {
                objectName: "logUploadDone"
                anchors.centerIn: parent
                text: " 已完成 "
                selected: true
                asyncTap: root.upload ? root.upload.doneTap : null
            }
        }
    }
}
