import QtQuick
import Quillon
import Wavenest.Shell

// The "选择分P" sheet's content: the video's parts (a BiliPartPicker's list).
BiliSongList {
    property QtObject picker: null
    parts: picker ? picker.parts : null
}
