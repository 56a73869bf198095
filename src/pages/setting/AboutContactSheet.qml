import QtQuick
import Quillon
import Wavenest.Shell

// The maker's sheet: the picture and name beside (landscape) or above (portrait)
// the contact channels.
Item {
    id: root
    property string name: ""
    property string markdown: ""

    readonly property bool stacked: MyLayout.isColumn
    implicitHeight: stacked ? person.height + channels.implicitHeight : Math.max(person.height, channels.implicitHeight)

    Column {
        id: person
        width: root.stacked ? root.width : root.width / 2
        spacing: MyScale.u(20)
        topPadding: MyScale.u(40)
        bottomPadding: MyScale.u(40)
        MyImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: MyScale.u(160)
            height: MyScale.u(160)
            circle: true
            source: WvnImages.assetUrl("images/gravatar.png")
        }
        MyTextMain {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.name
        }
    }
    MyMarkdown {
        id: channels
        x: root.stacked ? 0 : person.width
        y: root.stacked ? person.height : 0
        width: root.stacked ? root.width : root.width / 2
        shrinkWrap: true
        data: root.markdown
    }
}
