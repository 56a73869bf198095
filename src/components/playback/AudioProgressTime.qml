import QtQuick
import Quillon
import Wavenest.Shell

// The position or the duration as one centred line, in the chosen time layout; a
// long press offers the choice of layout.
MyTextMain {
    property real ms: 0
    property bool minuteLayout: WvnNowPlaying.minuteLayout
    rFontSize: 40
    maximumLineCount: 1
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    text: WvnPlaybackViews.timeText(ms, minuteLayout)

    TapHandler { onLongPressed: WvnNowPlaying.switchTimeType() }
}
