import QtQuick
import Quillon
import Wavenest.Shell

// A plug-in's description: Markdown made safe (no pictures, web links only), its links
// opening through the link question.
Flickable {
    id: root
    property string html: ""
    contentHeight: body.implicitHeight + MyScale.u(100)
    clip: true
    MyTextCross {
        id: body
        x: MyScale.u(50)
        y: MyScale.u(50)
        width: root.width - MyScale.u(100)
        text: root.html
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        onLinkActivated: link => MySheets.launchUrl(link)
    }
}
