import QtQuick
import Wavenest.Shell

// The cover of a playlist: a song cover whose default picture is "playlistIcon".
MySongIcon {
    defaultPicture: "qrc:/assets/images/music_icon.png"
}
