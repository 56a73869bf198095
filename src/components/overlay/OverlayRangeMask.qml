import QtQuick
import Quillon

// The area the lines use, shown while a lyric style page is open.
Rectangle {
    property bool shown: false
    visible: shown
    color: "#33000000"
    radius: MyScale.u(50)
}
