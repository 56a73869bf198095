import QtQuick
import Wavenest.Shell

// "修改Webdav": the argument is the connection's id
WebdavFormView {
    buttonText: " 修改 "
}
