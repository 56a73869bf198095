import QtQuick
import Quillon
import Wavenest.Shell

// "开源许可" ("/setting/openSourceLicense"): the licences of the libraries the program uses.
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "开源许可"

    WvnOpenSourceLicensePage { id: licence }
    Component.onCompleted: licence.start()

    body: Component {
        MyMarkdown {
            objectName: "licenseText"
            data: licence.text
        }
    }
}
