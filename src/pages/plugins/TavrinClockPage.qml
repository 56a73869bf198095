import QtQuick
import Quillon
import Wavenest.Shell

// "/plugins/tavrinClock": a skeuomorphic clock filling the window, the digital time,
// the date and, when its switch is on, the playing song's cover in the dial. The
// controls show on pointer activity and hide 3 s after it. Colours and the raised
// decorations are the clock's light or night style.
Rectangle {
    id: page
    property string routeName
    property var routeArgument
    property QtObject router: null

    WvnTavrinClock { id: clock }
    // the style follows the theme at every build
    readonly property bool light: { MyThemeStore.theme; clock.flushTheme(); return clock.light }
    readonly property bool showIcon: WvnPlugins.store ? WvnPlugins.store.tavrinClockShowIcon : false
    readonly property bool wide: width >= height
    readonly property real side: clock.faceSideFor(width, height)

    color: clock.backgroundColor

    function goBack() { if (router) router.back() }
    focus: true
    Keys.onBackPressed: goBack()
    Keys.onEscapePressed: goBack()

    MouseArea {
        anchors.fill: parent
        onPressed: clock.setIsHideMax(false)
    }
    // the pointer over a control is still over the page: the controls stay
    HoverHandler {
        onHoveredChanged: clock.setIsHideMax(!hovered)
        onPointChanged: if (hovered) clock.setIsHideMax(false)
    }

    MyDecoration {
        id: face
        objectName: "clockFace"
        width: page.side
        height: page.side
        x: page.wide ? (page.width / 2 - width) / 2 : (page.width - width) / 2
        y: page.wide ? (page.height - height) / 2 : MyScale.u(100)
        decoration: clock.faceDecoration

        MyDecoration {
            id: dial
            anchors.fill: parent
            anchors.margins: page.side * 0.15
            decoration: clock.dialDecoration
            // the playing song's cover, made only while the picture is switched on
            Loader {
                anchors.centerIn: parent
                active: page.showIcon && dial.width >= 1
                sourceComponent: AudioIcon {
                    objectName: "clockCover"
                    size: dial.width
                    circle: true
                    showBorder: true
                    borderColor: clock.faceBorderColor
                    clickable: true
                }
            }
        }
        Repeater {
            model: 6
            delegate: Item {
                required property int index
                anchors.fill: parent
                rotation: index * 30
                Repeater {
                    model: 2
                    delegate: Rectangle {
                        required property int index
                        width: MyScale.u(16)
                        height: MyScale.u(40)
                        radius: MyScale.u(10)
                        color: clock.tickColor
                        x: (parent.width - width) / 2
                        y: index === 0 ? MyScale.u(30) : parent.height - height - MyScale.u(30)
                    }
                }
            }
        }
        component Hand: Item {
            id: hand
            property real fraction
            property var decoration
            anchors.fill: parent
            readonly property real reach: (width / 2 - MyScale.u(40)) * fraction
            MyDecoration {
                width: MyScale.u(10)
                height: hand.reach
                x: (hand.width - width) / 2
                y: hand.height / 2 - MyScale.u(40) - height
                decoration: hand.decoration
            }
        }
        Hand { objectName: "hourHand"; fraction: 0.5; decoration: clock.hourHandDecoration; rotation: clock.hourAngle }
        Hand { objectName: "minuteHand"; fraction: 0.6; decoration: clock.minuteHandDecoration; rotation: clock.minuteAngle }
        Hand {
            objectName: "secondHand"
            fraction: 0.95
            decoration: clock.secondHandDecoration
            rotation: clock.secondAngle
            // a step of a few seconds turns; a jump (a suspend, the clock set) snaps
            Behavior on rotation {
                enabled: clock.secondAnimated
                NumberAnimation { duration: clock.secondAnimationMs; easing.type: Easing.OutBack }
            }
        }
        MyDecoration {
            width: MyScale.u(30)
            height: width
            anchors.centerIn: parent
            decoration: clock.centreDecoration
        }
    }

    // the controls row, or an empty box of the row's width while hidden
    Item {
        id: controls
        objectName: "clockControls"
        x: page.wide ? page.width / 2 : 0
        y: page.wide ? 0 : page.height - height
        width: page.wide ? page.width / 2 : page.width
        height: clock.controlsHidden ? 0 : row.height + MyScale.u(100)
        clip: true
        Behavior on height { NumberAnimation { duration: 200 } }
        Item {
            id: row
            x: MyScale.u(50)
            y: MyScale.u(50)
            width: parent.width - MyScale.u(100)
            height: Math.max(back.height, date.height, menu.height)
            MyBtn {
                id: back
                objectName: "clockBack"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                svgName: "pointLeft_large"
                color: clock.textColor
                tapAction: () => page.goBack()
            }
            MyTextMain {
                id: date
                anchors.left: back.right
                anchors.right: menu.left
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                maximumLineCount: 1
                elide: Text.ElideRight
                rFontSize: 50
                color: clock.textColor
                text: clock.dateText
            }
            MyBtn {
                id: menu
                objectName: "clockSetting"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                svgName: "menu"
                color: clock.textColor
                tapAction: () => { if (page.router) page.router.open("/plugins/tavrinClock/setting") }
            }
        }
    }

    MyDecoration {
        objectName: "clockDigital"
        readonly property real areaX: page.wide ? page.width / 2 : 0
        readonly property real areaW: page.wide ? page.width / 2 : page.width
        readonly property real areaTop: page.wide ? controls.height : face.y + face.height
        readonly property real areaBottom: page.wide ? page.height : page.height - controls.height
        width: areaW / 2
        height: MyScale.u(200)
        x: areaX + (areaW - width) / 2
        y: areaTop + (areaBottom - areaTop - height) / 2
        decoration: clock.panelDecoration
        MyTextMain {
            anchors.centerIn: parent
            rFontSize: 100
            color: clock.textColor
            text: clock.digitalText
        }
    }
}
