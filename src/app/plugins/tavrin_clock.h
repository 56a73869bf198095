#pragma once

#include "quillon/store/theme_decoration.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

class QQmlEngine;
class QJSEngine;
class PluginsStore;

// The plug-in store as the plug-in pages read it (null before it is made).
class WvnPlugins : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject *store READ store CONSTANT)
public:
    static WvnPlugins *create(QQmlEngine *, QJSEngine *);
    QObject *store() const;
};

// The clock's look in a light or a night theme: the window, the ticks, the texts, and
// the raised face, dial and digital-time panel (each with a dark shadow to the lower
// right, a pale one to the upper left and a one-pixel highlight).
struct MyTavrinClockStyle_c {
    QColor background;
    QColor tick;
    QColor text;
    MyDecoration_c face;
    MyDecoration_c dial;
    MyDecoration_c panel;

    static MyTavrinClockStyle_c defLightStyle();
    static MyTavrinClockStyle_c defNightStyle();
};

// The full-window clock ("/plugins/tavrinClock"): the time on the program's clock every
// 100 ms, the hands' angles, the digital time and date, the light or night style, and
// when the controls show (pointer activity, at most once per 500 ms; hidden 3 s later).
class WvnTavrinClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double hourAngle READ hourAngle NOTIFY timeChanged)
    Q_PROPERTY(double minuteAngle READ minuteAngle NOTIFY timeChanged)
    Q_PROPERTY(double secondAngle READ secondAngle NOTIFY timeChanged)
    Q_PROPERTY(QString digitalText READ digitalText NOTIFY timeChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY timeChanged)
    Q_PROPERTY(bool light READ light NOTIFY styleChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY styleChanged)
    Q_PROPERTY(QColor tickColor READ tickColor NOTIFY styleChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY styleChanged)
    Q_PROPERTY(QColor faceBorderColor READ faceBorderColor NOTIFY styleChanged)
    Q_PROPERTY(QVariant faceDecoration READ faceDecoration NOTIFY styleChanged)
    Q_PROPERTY(QVariant dialDecoration READ dialDecoration NOTIFY styleChanged)
    Q_PROPERTY(QVariant panelDecoration READ panelDecoration NOTIFY styleChanged)
    Q_PROPERTY(QVariant hourHandDecoration READ hourHandDecoration CONSTANT)
    Q_PROPERTY(QVariant minuteHandDecoration READ minuteHandDecoration CONSTANT)
    Q_PROPERTY(QVariant secondHandDecoration READ secondHandDecoration CONSTANT)
    Q_PROPERTY(QVariant centreDecoration READ centreDecoration CONSTANT)
    Q_PROPERTY(int secondAnimationMs READ secondAnimationMsValue CONSTANT)
    Q_PROPERTY(bool secondAnimated READ secondAnimated NOTIFY secondStepChanged)
    Q_PROPERTY(bool controlsHidden READ controlsHidden NOTIFY controlsHiddenChanged)
public:
    static constexpr qint64 refreshMs = 100;
    static constexpr qint64 hideAfterMs = 3000;
    static constexpr qint64 guardMs = 500;
    static constexpr int secondAnimationMs = 200;

    explicit WvnTavrinClock(QObject *parent = nullptr);
    ~WvnTavrinClock() override;

    // the hour hand moves on with the minutes (hours 0..23), the minute hand by whole minutes; in degrees
    static double hourAngleAt(const QDateTime &local);
    static double minuteAngleAt(const QDateTime &local);
    // The second hand after the time moved from one whole second to another: a step
    // forward of up to animatedStepS seconds turns on by 6 degrees a second (so it
    // never swings back at the full minute) and is animated; any other change (a
    // suspend, the clock set back or on) puts it on its second at once.
    static constexpr qint64 animatedStepS = 3;
    struct SecondHand {
        double angle = 0;
        bool animated = false;
    };
    static SecondHand secondHandAfter(double angle, qint64 fromS, qint64 toS);
    static QString dateTextAt(const QDateTime &local);
    // The clock face's side for a view: 0.8 of the smaller side narrow, 0.7 wide.
    static double faceSide(double width, double height);
    Q_INVOKABLE double faceSideFor(double width, double height) const { return faceSide(width, height); }

    double hourAngle() const { return hourAngleAt(m_now); }
    double minuteAngle() const { return minuteAngleAt(m_now); }
    double secondAngle() const { return m_second.angle; }
    bool secondAnimated() const { return m_second.animated; }
    QString digitalText() const;
    QString dateText() const { return dateTextAt(m_now); }
    bool light() const { return m_light; }
    const MyTavrinClockStyle_c &clockStyle() const { return m_style; }
    QColor backgroundColor() const { return m_style.background; }
    QColor tickColor() const { return m_style.tick; }
    QColor textColor() const { return m_style.text; }
    QColor faceBorderColor() const;
    QVariant faceDecoration() const { return QVariant::fromValue(m_style.face); }
    QVariant dialDecoration() const { return QVariant::fromValue(m_style.dial); }
    QVariant panelDecoration() const { return QVariant::fromValue(m_style.panel); }
    // the hands: bars with round ends and a faint shadow; the minute hand keeps the
    // colour of the theme it was first drawn in
    QColor minuteHandColor() const { return m_minuteColor; }
    QVariant hourHandDecoration() const;
    QVariant minuteHandDecoration() const;
    QVariant secondHandDecoration() const;
    QVariant centreDecoration() const;
    int secondAnimationMsValue() const { return secondAnimationMs; }
    bool controlsHidden() const { return m_hidden; }

    // Reads the time now (the 100 ms timer does this too).
    Q_INVOKABLE void loopTime();
    // Takes the theme's lightness (at every build).
    Q_INVOKABLE void flushTheme();
    Q_INVOKABLE void setIsHideMax(bool hidden);

signals:
    // told before timeChanged, so the hand knows whether to turn or snap
    void secondStepChanged();
    void timeChanged();
    void styleChanged();
    void controlsHiddenChanged();

private:
    void setHidden(bool hidden);
    void scheduleTick();
    QDateTime m_now;
    qint64 m_nowS = 0;
    SecondHand m_second;
    bool m_light = true;
    MyTavrinClockStyle_c m_style;
    QColor m_minuteColor;
    bool m_hidden = true;
    ClockTimer m_tick;
};
