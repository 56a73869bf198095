import QtQuick
import Quillon
import Wavenest.Shell

// "/plugins/tavrinClock": a skeuomorphic clock filling the window, the digital time,
// the date and, when its switch is on, the playing song's cover in the dial. The
// controls show on pointer activity and hide 3 s after it.
Rectangle {
    id: page
    property string routeName
    property var routeArgument
    property QtObject router: null

    WvnTavrinClock { id: clock }
    readonly property bool light: { MyThemeStore.theme; clock.flushTheme(); return clock.light }
    readonly property color bg: light ? "#E1EBF5" : "#2F363E"
    readonly property color tick: light ? "#CDDAE3" : "#4B505A"
    readonly property color ink: light ? "#5C6066" : "#DDE8FC"
    readonly property color faceColor: light ? "#EBF2FA" : "#2A323A"
    readonly property color faceBorder: light ? "#EBF5FC" : "#283237"
    readonly property var faceGradient: light ? ["#DCE6EB", "#EBF2F7", "#FAFCFF"] : ["#1E231E", "#2A3138", "#373C41"]
    readonly property color dialColor: light ? "#F1F5FA" : "#2A323A"
    readonly property color panelColor: light ? "#EAEDF1" : "#2A323A"
    readonly property bool showIcon: WvnPlugins.store ? WvnPlugins.store.tavrinClockShowIcon : false
    readonly property bool wide: width >= height
    readonly property real side: WvnTavrinClock.faceSide(width, height)

    color: bg

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onPressed: clock.setIsHideMax(false)
        onPositionChanged: clock.setIsHideMax(false)
        onEntered: clock.setIsHideMax(false)
        onExited: clock.setIsHideMax(true)
    }

    Item {
        id: face
        objectName: "clockFace"
        width: page.side
        height: page.side
        x: page.wide ? (page.width / 2 - width) / 2 : (page.width - width) / 2
        y: page.wide ? (page.height - height) / 2 : MyScale.u(100)

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            border.width: MyScale.u(20)
            border.color: page.faceBorder
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: page.faceGradient[0] }
                GradientStop { position: 0.5; color: page.faceGradient[1] }
                GradientStop { position: 1; color: page.faceGradient[2] }
            }
        }
        Rectangle {
            id: dial
            anchors.fill: parent
            anchors.margins: page.side * 0.15
            radius: width / 2
            color: page.dialColor
            AudioIcon {
                visible: page.showIcon
                anchors.centerIn: parent
                width: parent.width * 0.9
                height: width
            }
        }
        Repeater {
            model: 6
            delegate: Item {
                required property int index
                anchors.fill: parent
                rotation: index * 30
                Rectangle {
                    width: MyScale.u(16); height: MyScale.u(40); radius: MyScale.u(10); color: page.tick
                    x: (parent.width - width) / 2; y: MyScale.u(30)
                }
                Rectangle {
                    width: MyScale.u(16); height: MyScale.u(40); radius: MyScale.u(10); color: page.tick
                    x: (parent.width - width) / 2; y: parent.height - height - MyScale.u(30)
                }
            }
        }
        component Hand: Item {
            id: hand
            property real fraction
            property color tint
            anchors.fill: parent
            readonly property real reach: (width / 2 - MyScale.u(40)) * fraction
            Rectangle {
                width: MyScale.u(10)
                height: hand.reach
                radius: MyScale.u(15)
                color: hand.tint
                x: (hand.width - width) / 2
                y: hand.height / 2 - MyScale.u(40) - height
            }
        }
        Hand { objectName: "hourHand"; fraction: 0.5; tint: "#FFC800"; rotation: clock.hourAngle }
        Hand { objectName: "minuteHand"; fraction: 0.6; tint: clock.minuteHandColor; rotation: clock.minuteAngle }
        Hand {
            objectName: "secondHand"
            fraction: 0.95
            tint: "red"
            rotation: clock.secondAngle
            Behavior on rotation { NumberAnimation { duration: WvnTavrinClock.secondAnimationMs; easing.type: Easing.OutBack } }
        }
        Rectangle {
            width: MyScale.u(30); height: width; radius: width / 2; color: "red"
            anchors.centerIn: parent
        }
    }

    Item {
        id: controls
        objectName: "clockControls"
        x: page.wide ? page.width / 2 : 0
        y: page.wide ? 0 : page.height - height
        width: page.wide ? page.width / 2 : page.width
        height: clock.controlsHidden ? 0 : row.height + MyScale.u(100)
        clip: true
        Behavior on height { NumberAnimation { duration: 200 } }
        Row {
            id: row
            x: MyScale.u(50)
            y: MyScale.u(50)
            width: parent.width - MyScale.u(100)
            MyBtn {
                objectName: "clockBack"
                svgName: "pointLeft_large"
                color: page.ink
                tapAction: () => { if (page.router) page.router.back() }
            }
            MyTextMain {
                width: row.width - MyScale.u(400)
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                rFontSize: 50
                color: page.ink
                text: clock.dateText
            }
            MyBtn {
                objectName: "clockSetting"
                svgName: "menu"
                color: page.ink
                tapAction: () => { if (page.router) page.router.open("/plugins/tavrinClock/setting") }
            }
        }
    }

    Rectangle {
        objectName: "clockDigital"
        readonly property real areaW: page.wide ? page.width / 2 : page.width
        width: areaW / 2
        height: MyScale.u(200)
        radius: MyScale.u(100)
        color: page.panelColor
        border.width: MyScale.u(20)
        border.color: page.faceBorder
        x: (page.wide ? page.width / 2 : 0) + (areaW - width) / 2
        y: page.wide ? (page.height - height) / 2
                     : face.y + face.height + (page.height - face.y - face.height - controls.height - height) / 2
        MyTextMain {
            anchors.centerIn: parent
            rFontSize: 100
            color: page.ink
            text: clock.digitalText
        }
    }
}
