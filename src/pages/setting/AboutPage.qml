import QtQuick
import Quillon
import Wavenest.Shell

// "关于" ("/setting/about"): the product block and the entry list.
MyPageBaseVH {
    id: page
    property string routeName
    property var routeArgument

    title: "关于"

    required property WvnAboutPage pageState

    Component {
        id: productBlock
        Column {
            spacing: MyScale.u(20)
            Item { width: parent.width; height: MyScale.u(40) }
            MySvgImage {
                objectName: "aboutLogo"
                anchors.horizontalCenter: parent.horizontalCenter
                name: "logo_full"
                size: MyScale.u(200)
                cover: true
                // only a long press leads on; a plain tap does nothing
                TapHandler { onLongPressed: page.pageState.openHiddenSettings() }
            }
            MyTextMain {
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.pageState.productName
                rFontSize: 70
            }
            MyTextCross {
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.pageState.versionLine
            }
            MyTextCross {
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.pageState.branchLine
            }
            Item { width: parent.width; height: MyScale.u(40) }
        }
    }
    Component {
        id: entryBlock
        MySettingContentBlock {
            MySettingList {
                objectName: "aboutList"
                width: parent.width
                isInContent: true
                shrinkWrap: true
                interactive: false
                controller: page.pageState.controller
            }
        }
    }

    columnBuilder: Component {
        MyPageContent {
            Loader { width: parent.width; sourceComponent: productBlock }
            Loader { width: parent.width; sourceComponent: entryBlock }
        }
    }
    rowBuilder: Component {
        MyPageContent {
            Loader { width: parent.width; sourceComponent: productBlock }
        }
    }
    rowSecondaryBuilder: Component {
        MyPageContent {
            Loader { width: parent.width; sourceComponent: entryBlock }
        }
    }
}
