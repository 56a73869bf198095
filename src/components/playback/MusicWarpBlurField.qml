import QtQuick
import Qt5Compat.GraphicalEffects
import Quillon
import Wavenest.Shell

// The now-playing background's blurred field on a GL scene: tiles in the cover's
// colours under a soft blur.
Item {
    id: field

    // the cover's palette, as MusicWarpBackground's
    property var palette: []

    Grid {
        id: tiles
        readonly property int across: WvnPlaybackViews.maskTilesAcross(field.width / MyScale.u(1))
        readonly property real tileWidth: field.width / across
        readonly property real tileHeight: tileWidth / 1.5
        columns: across
        visible: false
        Repeater {
            model: tiles.across * Math.ceil(field.height / tiles.tileHeight)
            Rectangle {
                required property int index
                width: tiles.tileWidth
                height: tiles.tileHeight
                color: WvnPlaybackViews.maskTileColor(index, field.palette)
            }
        }
    }
    FastBlur {
        anchors.fill: parent
        source: tiles
        radius: 64
        transparentBorder: false
    }
}
