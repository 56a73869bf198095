import QtQuick
import Quillon
import Wavenest.Shell

// One playlist tag from PlaylistTags (buildSongNumTag, buildListenNumTag,
// buildAccessTag); an empty tag takes no room.
MyTag {
    property var tag: ({})
    readonly property bool isEmpty: !tag || tag.text === undefined
    visible: !isEmpty
    width: isEmpty ? 0 : implicitWidth
    height: isEmpty ? 0 : implicitHeight
    text: isEmpty ? "" : tag.text
    leadSvg: isEmpty ? "" : tag.leadSvg
}
