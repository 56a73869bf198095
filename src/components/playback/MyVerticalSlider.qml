import QtQuick
import Quillon
import Wavenest.Shell

// One equaliser band: a gain bar (a tap or drag sets the gain at that spot) and a
// tag with the gain; a tap on the tag asks for the band's editor.
Item {
    id: root

    property string hzText: ""
    property real value: 0
    property real min: -20
    property real max: 20
    // the new gain in dB
    signal changed(real value)
    // the band's editor, titled "<hz> Hz"
    signal editRequested(string title)

    implicitWidth: MyScale.u(800)
    implicitHeight: MyScale.u(70)

    MyProgressBase {
        anchors.left: parent.left
        anchors.right: tag.left
        anchors.rightMargin: MyScale.u(20)
        height: parent.height
        interactive: true
        onChanged: (x, y, isMoving) => root.changed(WvnPlaybackViews.gainAt(x, root.min, root.max))
        MyProgressBar {
            length: WvnPlaybackViews.gainFill(root.value, root.min, root.max)
            gradient: WvnPlaybackViews.playedGradient(MyThemeStore.themeData)
        }
    }
    MyTag {
        id: tag
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        fixedWidth: MyScale.u(180)
        margin: [0, 0, 0, 0]
        text: WvnPlaybackViews.gainText(root.value)
        TapHandler { onTapped: root.editRequested(root.hzText + " Hz") }
    }
}
