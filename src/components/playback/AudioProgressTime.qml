import QtQuick
import Quillon
import Wavenest.Shell

// The position or the duration as one centred line, in the chosen time layout.
MyTextMain {
    property real ms: 0
    property bool minuteLayout: false
    rFontSize: 40
    maximumLineCount: 1
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    text: WvnPlaybackViews.timeText(ms, minuteLayout)
}
