#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>
#include <optional>

// A box decoration as the themes describe it: fill, left-to-right gradient, border,
// corners, shadows and a shape. Lengths keep their design units apart from their
// logical pixels, so a decoration stays right when the screen factor changes; the
// decoration item (MyDecoration.qml) reads them with the current factor.

namespace MyBoxShapeNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(MyBoxShape)
enum class MyBoxShape_e { Rectangle, Circle };
Q_ENUM_NS(MyBoxShape_e)
} // namespace MyBoxShapeNs
using MyBoxShapeNs::MyBoxShape_e;

// A length: logical pixels plus design units; the units are scaled when read.
struct MyLen_c {
    double px = 0;
    double du = 0;

    static constexpr MyLen_c pixels(double v) { return {v, 0}; }
    static constexpr MyLen_c units(double n) { return {0, n}; }
    double at(double factor) const { return px + du * factor; }
    bool isZero() const { return px == 0 && du == 0; }
    bool operator==(const MyLen_c &) const = default;
};

// Blur style normal; a shadow without blur or spread has both zero.
class MyShadow_c {
    Q_GADGET
    QML_VALUE_TYPE(myShadow)
    Q_PROPERTY(QColor color MEMBER color)
public:
    QColor color;
    MyLen_c dx;
    MyLen_c dy;
    MyLen_c blur;
    MyLen_c spread;

    bool operator==(const MyShadow_c &) const = default;
};

// One colour and width on all four sides, drawn inside the box.
class MyBorder_c {
    Q_GADGET
    QML_VALUE_TYPE(myBorder)
    Q_PROPERTY(QColor color MEMBER color)
public:
    QColor color;
    MyLen_c width;

    Q_INVOKABLE double widthAt(double factor) const { return width.at(factor); }
    bool operator==(const MyBorder_c &) const = default;
};

// Corner radii; each reads as whole logical pixels (truncated towards zero).
struct MyCorners_c {
    MyLen_c topLeft;
    MyLen_c topRight;
    MyLen_c bottomLeft;
    MyLen_c bottomRight;

    static MyCorners_c all(MyLen_c r) { return {r, r, r, r}; }
    // Whole pixels, as a builder that divides a size computes them.
    static MyCorners_c allPixels(double r) { return all(MyLen_c::pixels(double(qint64(r)))); }
    // One number for all four, or a list [topLeft, topRight, bottomLeft, bottomRight] of pixels.
    static std::optional<MyCorners_c> fromVariant(const QVariant &v);
    static double read(const MyLen_c &r, double factor) { return double(qint64(r.at(factor))); }
    bool operator==(const MyCorners_c &) const = default;
};

class MyDecoration_c {
    Q_GADGET
    QML_VALUE_TYPE(myDecoration)
    Q_PROPERTY(QColor color READ fillColor)
    Q_PROPERTY(bool isCircle READ isCircle)
    Q_PROPERTY(int shadowCount READ shadowCount)
public:
    std::optional<QColor> color;
    QList<QColor> gradient; // stops evenly spaced from the left edge to the right; empty: none
    bool gradientDiagonal = false; // the stops run from the upper left corner to the lower right
    std::optional<MyBorder_c> border;
    std::optional<MyCorners_c> corners; // none: square corners; a circle never has any
    QList<MyShadow_c> shadows; // painted in order, under the fill
    MyBoxShape_e shape = MyBoxShape_e::Rectangle;

    QColor fillColor() const { return color.value_or(QColor(Qt::transparent)); }
    bool isCircle() const { return shape == MyBoxShape_e::Circle; }
    int shadowCount() const { return int(shadows.size()); }

    // The same decoration with alpha 0 in its fill and in every shadow colour, without
    // corners and border: what an unselected row shows, so a change of selection can fade.
    MyDecoration_c transparentTwin() const;

    // Corner radius at each corner in logical pixels (all zero for none; half the
    // shorter side for a circle of that box).
    QList<double> radiiAt(double factor, double width, double height) const;

    QString debugText() const;
    bool operator==(const MyDecoration_c &) const = default;
};

// 0xAARRGGBB, alpha kept (QColor(QRgb) would drop it).
inline QColor myArgb(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// Builders return decorations to QML as a value or, when the theme has none, null.
QVariant myDecorationOrNull(const std::optional<MyDecoration_c> &d);
