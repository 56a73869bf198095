#pragma once

#include "quillon/store/theme_decoration.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

class QQmlEngine;
class QJSEngine;

// Design units become logical pixels through one screen factor. The application's
// root view hands over the window's logical size and the user's window scale
// (setWindow). QML reads MyScale.u(n) and MyScale.r(n) through the kit's MyScale.qml,
// whose functions make a binding depend on the factor; an invokable of this class
// would be read once, when the binding is made.
class MyScale : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MyScaleBase)
    QML_SINGLETON
    Q_PROPERTY(double factor READ factor NOTIFY changed)
    Q_PROPERTY(double windowWidth READ windowWidth NOTIFY changed)
    Q_PROPERTY(double windowHeight READ windowHeight NOTIFY changed)
public:
    // The design canvas: 1080 by 1920 units at window scale 1.
    static constexpr double designWidth = 1080;
    static constexpr double designHeight = 1920;
    // Windows lower than this count as this high.
    static constexpr double minHeight = 700;

    static MyScale &get();
    static MyScale *create(QQmlEngine *, QJSEngine *);

    // The factor of a window of w by h logical pixels at window scale s:
    // min(w / (1080 s), max(h, 700) / (1920 s)).
    static double factorFor(double width, double height, double scale);

    double factor() const { return m_factor; }
    double windowWidth() const { return m_width; }
    double windowHeight() const { return m_height; }

    // n design units in logical pixels
    Q_INVOKABLE double u(double n) const { return n * m_factor; }
    // a corner radius: the scaled value truncated to whole pixels
    Q_INVOKABLE double r(double n) const { return double(qint64(n * m_factor)); }

    // The window's logical size and the user's window scale; sets the factor from them.
    void setWindow(double width, double height, double scale);
    void setFactor(double factor);
    void setWindowSize(double width, double height);

signals:
    void changed();

private:
    MyScale() = default;
    double m_factor = 1.0;
    double m_width = 0;
    double m_height = 0;
};

// Records that keep whole design units and answer scaled pixels when read, so a
// constant record stays right after a resize.
struct MyEdgeInsets {
    int leftDu = 0;
    int rightDu = 0;
    int bottomDu = 0;
    int topDu = 0;

    static MyEdgeInsets all(int n) { return {n, n, n, n}; }
    static MyEdgeInsets symmetric(int horizontal, int vertical) { return {horizontal, horizontal, vertical, vertical}; }
    double left() const { return MyScale::get().u(leftDu); }
    double right() const { return MyScale::get().u(rightDu); }
    double bottom() const { return MyScale::get().u(bottomDu); }
    double top() const { return MyScale::get().u(topDu); }
};

struct MyRadius {
    int rDu = 0;
    // whole pixels: the scaled value truncated towards zero
    double x() const { return MyScale::get().r(rDu); }
    double y() const { return x(); }
};

struct MyBorderRadius {
    MyLen_c topLeft;
    MyLen_c topRight;
    MyLen_c bottomLeft;
    MyLen_c bottomRight;

    // n units at every corner, read with the factor of the moment
    static MyBorderRadius circular(int n);
    // n units at the factor of now, fixed in pixels from then on
    static MyBorderRadius circularRInt(int n);
    double topLeftAt() const { return MyCorners_c::read(topLeft, MyScale::get().factor()); }
    // the same radii as a decoration's corners
    MyCorners_c corners() const { return {topLeft, topRight, bottomLeft, bottomRight}; }
};

struct MyOffset {
    int dxDu = 0;
    int dyDu = 0;
    double dx() const { return MyScale::get().u(dxDu); }
    double dy() const { return MyScale::get().u(dyDu); }
};
