import QtQuick
import Quillon

// A one-line input hidden behind bullets until the eye button shows it ("eye_d"
// while hidden, "eye_l" while shown). A new one starts hidden.
MyInput {
    id: root
    property bool enableHide: true
    function shiftEnableHide() { enableHide = !enableHide }

    maxLines: 1
    isObscure: enableHide
    rightBtn: Component {
        MyBtn {
            objectName: "eye"
            svgName: root.enableHide ? "eye_d" : "eye_l"
            tapAction: () => root.shiftEnableHide()
        }
    }
}
