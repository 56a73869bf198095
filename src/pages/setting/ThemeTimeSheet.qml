import QtQuick
import Quillon
import Wavenest.Shell

// The follow-time sheet's picker: hours and minutes; each turn is remembered by the
// page, whose confirm button under it applies the time.
Item {
    id: root
    property QtObject page: null
    property int initialSeconds: 0
    // the sheet gallery draws it in both shapes; one layout serves both
    property bool isColumn: true

    implicitWidth: MyScale.u(900)
    implicitHeight: picker.height + MyScale.u(100)

    MyTimePicker {
        id: picker
        objectName: "themeTimePicker"
        anchors.centerIn: parent
        height: MyScale.u(450)
        hoursMinutes: true
        initialSeconds: root.initialSeconds
        onChanged: seconds => { if (root.page) root.page.turnTime(seconds) }
    }
}
