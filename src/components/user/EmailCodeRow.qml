import QtQuick
import Quillon
import Wavenest.Shell

// The e-mail code field and its button: "获取验证码" while a code may be asked for,
// else the seconds left.
Row {
    id: root
    property MyTextBox textObj
    property LoginCodeCountdown countdown
    property string regex: ""
    signal request()
    signal submitted()

    MyInput {
        width: root.width - codeBtn.width - MyScale.u(30)
        isInContent: true
        labelText: "邮箱验证码"
        regex: root.regex
        errText: "验证码格式不正确"
        textObj: root.textObj
        onSubmitted: root.submitted()
    }
    MyBtn {
        id: codeBtn
        objectName: "codeBtn"
        anchors.verticalCenter: parent.verticalCenter
        isInContentBlock: true
        text: root.countdown ? root.countdown.buttonText : ""
        selected: root.countdown !== null && root.countdown.mayRequest
        tapAction: root.countdown !== null && root.countdown.mayRequest ? () => root.request() : null
    }
}
