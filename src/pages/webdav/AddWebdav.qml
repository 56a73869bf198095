import QtQuick
import Wavenest.Shell

// "添加Webdav"
WebdavFormView {
    buttonText: "添加"
}
