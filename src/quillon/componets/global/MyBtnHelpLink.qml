import QtQuick
import Quillon

// "使用帮助": opens a web address in the browser (web addresses only).
MyBtn {
    id: root

    property string url

    svgName: "help"
    text: "使用帮助"
    shadow: true
    tapAction: () => MyKit.openUrl(root.url)
}
