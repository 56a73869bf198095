pragma Singleton
import QtQml
import Quillon

// Design units in logical pixels. A binding that calls u or r reads the factor here,
// so it is evaluated anew when the window's size or the window scale changes: lengths
// follow a resize as fonts do.
QtObject {
    readonly property real factor: MyScaleBase.factor
    readonly property real windowWidth: MyScaleBase.windowWidth
    readonly property real windowHeight: MyScaleBase.windowHeight

    // n design units
    function u(n) { return n * factor }
    // a corner radius: truncated to whole pixels
    function r(n) { return Math.trunc(n * factor) }
}
