import QtQuick
import Quillon
import Wavenest.Shell

// The main page: the home and music tabs with their navigation around the playing
// song's cover, the app bar and the side drawer. It handles the program's shortcuts
// while it has the focus. The tab shown is TabsPageState's, kept for the run.
Item {
    id: page

    property QtObject router
    property string routeName
    property var routeArgument
    property int tabIndex: 1
    // opens with the drawer shown (a picture of the drawer)
    property bool openDrawer: false

    readonly property bool drawerOpen: TabsPageState.drawerOpen
    readonly property real drawerWidth: width * (MyLayout.isColumn ? 0.7 : 0.5)
    readonly property int drawerMs: MyLayout.animated(MyLayout.Low) ? 200 : 0

    function open(name) {
        if (page.router)
            page.router.open(name)
    }

    // the tabs wait for the page's tab to be chosen
    property bool tabChosen: false

    Component.onCompleted: {
        TabsPageState.toTab(tabIndex)
        tabChosen = true
        // after the push that made this page has closed any drawer left open
        if (openDrawer)
            Qt.callLater(() => { TabsPageState.drawerOpen = true })
    }

    focus: true
    Keys.onPressed: (event) => {
        event.accepted = TabsPageState.keyPressed(event.key, event.modifiers, event.isAutoRepeat)
    }

    // the drawer slides in from the left and pushes the page to the right
    Item {
        id: drawer
        objectName: "drawer"
        width: page.drawerWidth
        height: page.height
        x: page.drawerOpen ? 0 : -width
        Behavior on x { NumberAnimation { duration: page.drawerMs; easing.type: Easing.OutCubic } }

        // made after the page's first frames: shut, it is not needed for them. Loaded by
        // address, so its file and the Qt Quick Controls its dialog needs compile then too;
        // made between frames, unless it is opened before it is there.
        Loader {
            anchors.fill: parent
            active: page.drawerOpen || page.drawn
            asynchronous: !page.drawerOpen
            source: "MainDrawer.qml"
        }
    }

    // the main window has drawn its first page (a window that does not tell: at once)
    readonly property bool drawn: !page.Window.window || page.Window.window.firstFrameDrawn !== false

    MyWindowBase {
        id: frame
        x: drawer.x + drawer.width
        width: page.width
        height: page.height
        enableBackgroundImg: true
        enableGradient: true

        MyAdaptiveVHLayout {
            anchors.fill: parent
            columnBody: Component {
                Column {
                    TabsAppBar { width: parent.width; onOpenRoute: (name) => page.open(name) }
                    TabContent { width: parent.width; height: parent.height - MyScale.u(200) - MyScale.u(320); ready: page.tabChosen }
                    Item {
                        width: parent.width
                        height: MyScale.u(320)
                        Row {
                            anchors.centerIn: parent
                            spacing: (parent.width - MyScale.u(200) * 2 - MyScale.u(270)) / 4
                            TabButton { width: MyScale.u(200); index: 0 }
                            TabCover { side: MyScale.u(270); onOpenNowPlaying: page.open("/musicWarp") }
                            TabButton { width: MyScale.u(200); index: 1 }
                        }
                    }
                }
            }
            rowBody: Component {
                Column {
                    id: rowBody
                    TabsAppBar { width: parent.width; onOpenRoute: (name) => page.open(name) }
                    Row {
                        width: parent.width
                        height: rowBody.height - MyScale.u(200)
                        TabContent { width: parent.width - nav.width; height: parent.height; ready: page.tabChosen }
                        Column {
                            id: nav
                            width: MyScale.u(400)
                            height: parent.height
                            readonly property real coverSide: TabsPageState.coverSide(rowBody.height, MyScale.u(1))
                            readonly property real gap: (height - MyScale.u(200) * 2 - coverBox.height) / 4
                            topPadding: gap
                            spacing: gap
                            TabButton { anchors.horizontalCenter: parent.horizontalCenter; index: 0 }
                            Item {
                                id: coverBox
                                width: parent.width
                                height: nav.coverSide > 0 ? nav.coverSide + MyScale.u(30) : 0
                                TabCover {
                                    anchors.centerIn: parent
                                    visible: nav.coverSide > 0
                                    side: nav.coverSide
                                    onOpenNowPlaying: page.open("/musicWarp")
                                }
                            }
                            TabButton { anchors.horizontalCenter: parent.horizontalCenter; index: 1 }
                        }
                    }
                }
            }
        }
    }

    // a tap beside the open drawer closes it
    MouseArea {
        x: frame.x
        width: page.width - drawer.width
        height: page.height
        visible: page.drawerOpen
        onClicked: TabsPageState.drawerOpen = false
    }
}
