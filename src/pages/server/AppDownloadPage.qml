import QtQuick
import Quillon
import Wavenest.Shell

// "客户端下载": the maker's site, then each published client with its version and
// requirements, and " 下载 ".
MyPageBase {
    id: page
    property string routeName
    property var routeArgument

    title: "客户端下载"

    required property AppDownloadPageCtrl pageState
    Component.onCompleted: page.pageState.start()

    body: Component {
        MyPageContent {
            MySettingContentBlock {
                width: parent.width
                Item {
                    width: parent.width
                    height: MyScale.u(160)
                    Row {
                        x: MyScale.u(40)
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: MyScale.u(30)
                        MySvg {
                            anchors.verticalCenter: parent.verticalCenter
                            size: MyScale.u(80)
                            name: "desktop_l"
                            color: MyKit.accentChipColor
                        }
                        MyTextMain {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "前往官网下载"
                            rFontSize: 42
                        }
                    }
                    MySvg {
                        anchors.right: parent.right
                        anchors.rightMargin: MyScale.u(40)
                        anchors.verticalCenter: parent.verticalCenter
                        size: MyScale.u(50)
                        name: "pointRight"
                    }
                    MyGestureDetector { anchors.fill: parent; onTapped: page.pageState.openSite() }
                }
            }
            MyShimmerSimpleList {
                visible: page.pageState.loading
                width: parent.width
            }
            Repeater {
                model: page.pageState.entries
                MySettingContentBlock {
                    id: entry
                    required property var modelData
                    required property int index
                    width: parent.width
                    Row {
                        width: parent.width
                        spacing: MyScale.u(30)
                        MyImage {
                            width: MyScale.u(160)
                            height: MyScale.u(160)
                            borderRadius: 25
                            enableImageForegroundColor: true
                            source: WvnImages.assetUrl(entry.modelData.picture)
                        }
                        Column {
                            width: parent.width - MyScale.u(190)
                            spacing: MyScale.u(20)
                            Item {
                                width: parent.width
                                height: downloadBtn.height
                                Row {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - downloadBtn.width
                                    spacing: MyScale.u(20)
                                    MyTextMain {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: entry.modelData.name
                                        rFontSize: 42
                                        maximumLineCount: 1
                                        elide: Text.ElideRight
                                    }
                                    MyTag {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: entry.modelData.versionStr
                                    }
                                }
                                MyBtn {
                                    id: downloadBtn
                                    objectName: "downloadBtn"
                                    anchors.right: parent.right
                                    text: " 下载 "
                                    selected: true
                                    tapAction: () => page.pageState.download(entry.index)
                                }
                            }
                            MyTextCross {
                                width: parent.width
                                text: entry.modelData.depict
                                wrapMode: Text.Wrap
                                visible: text !== ""
                            }
                        }
                    }
                }
            }
        }
    }
}
