import QtQuick
import Quillon
import Wavenest.Shell

// "退出应用": asks whether closing ends the program or leaves it playing in the tray,
// with "记住我的选择"; the kit's alert sheet (MyWindowFrame.askExit) asks it.
QtObject {
    property bool remember: false
    function open() { MyWindowFrame.askExit() }
}
