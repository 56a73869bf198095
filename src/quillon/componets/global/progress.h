#pragma once

#include "quillon/componets/global/layout.h"
#include "quillon/util/event.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QtQmlIntegration/qqmlintegration.h>
#include <memory>
#include <utility>

// The fractions of a track that a pointer stands at, both clamped to 0..1. Track and
// pointer in window coordinates. The vertical directions measure against the
// track's own width and height as laid out; RightToLeft is not mirrored.
struct MyProgressFractions_c {
    double x = 0;
    double y = 0;

    static MyProgressFractions_c at(MyDirection_e direction, QPointF pointer, const QRectF &track);
    bool operator==(const MyProgressFractions_c &) const = default;
};

// The interactive progress track's behaviour: taps, drags and hovering become
// fractions, reported at once (moving) and throttled to one per 300 ms (changed),
// and the state of the position bubble. The view draws the track and the fills. A
// drag ends with its held value delivered at once, then released.
class MyProgressControl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MyDirectionNs::MyDirection_e direction READ direction WRITE setDirection NOTIFY directionChanged)
    // false: display only; taps, drags and hovering do nothing
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(bool showPosition READ showPosition WRITE setShowPosition NOTIFY showPositionChanged)
    Q_PROPERTY(bool bubbleVisible READ bubbleVisible NOTIFY bubbleChanged)
    Q_PROPERTY(double lastX READ lastX NOTIFY bubbleChanged)
    Q_PROPERTY(double lastY READ lastY NOTIFY bubbleChanged)
    Q_PROPERTY(QPointF pointer READ pointer NOTIFY bubbleChanged)
    Q_PROPERTY(QRectF track READ track NOTIFY bubbleChanged)
public:
    static constexpr qint64 throttleMs = 300;

    explicit MyProgressControl(QObject *parent = nullptr);
    ~MyProgressControl() override;

    MyDirection_e direction() const { return m_direction; }
    void setDirection(MyDirection_e d);
    bool interactive() const { return m_interactive; }
    void setInteractive(bool on);
    bool showPosition() const { return m_showPosition; }
    void setShowPosition(bool on);
    bool bubbleVisible() const { return m_bubble; }
    double lastX() const { return m_last.first; }
    double lastY() const { return m_last.second; }
    QPointF pointer() const { return m_pointer; }
    QRectF track() const { return m_track; }

    // Pointer and track in window coordinates.
    Q_INVOKABLE void tap(QPointF pointer, QRectF track);
    Q_INVOKABLE void move(QPointF pointer, QRectF track);
    Q_INVOKABLE void hover(QPointF pointer, QRectF track);
    // the pointer let go; after a drag: its last changed now, then released
    Q_INVOKABLE void release(QPointF pointer, QRectF track);
    // pointer left, or a touch lifted
    Q_INVOKABLE void hideBubble();

    // Where the default bubble's top goes: 90 units above the track, or 200 below
    // its top when that would come within 10 pixels of the window's top.
    Q_INVOKABLE static double bubbleTop(double trackTop, double factor);

signals:
    void moving(double x, double y, bool isMoving);
    void changed(double x, double y, bool isMoving);
    // a drag ended there: what it set may be kept now
    void released(double x, double y);
    void directionChanged();
    void interactiveChanged();
    void showPositionChanged();
    void bubbleChanged();

private:
    MyProgressFractions_c fractions(QPointF pointer, QRectF track);
    void setBubble(bool on);

    MyDirection_e m_direction = MyDirection_e::LeftToRight;
    bool m_interactive = true;
    bool m_showPosition = false;
    bool m_bubble = false;
    bool m_dragging = false;
    std::pair<double, double> m_last {-1, -1};
    QPointF m_pointer {-1, -1};
    QRectF m_track {-1, -1, -1, -1};
    std::unique_ptr<MyEventThrottle_c<std::pair<double, double>>> m_moveThrottle;
};

// A fill's width as a fraction of the track: length clamped to 0..1.
class MyProgressBar_c {
public:
    static double fraction(double length);
};
