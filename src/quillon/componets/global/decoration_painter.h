#pragma once

#include "quillon/store/theme_decoration.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>
#include <optional>

// Paints one decoration: its shadows, fill, gradient and border. The box is this
// item's area less `outset` on every side; the outset leaves room for the shadows.
// Shadows are drawn like CSS box shadows (shape grown by the spread, moved by the
// offset, Gaussian blur of sigma 0.57735·blur + 0.5) on the CPU, so they look the same
// on every scene-graph backend, the software one included; each shadow layer is
// cached by its geometry, so rows of one size share it. Use it through MyDecoration.qml.
class MyDecorationPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant decoration READ decoration WRITE setDecoration NOTIFY decorationChanged)
    Q_PROPERTY(double factor READ factor WRITE setFactor NOTIFY factorChanged)
    Q_PROPERTY(double outset READ outset NOTIFY outsetChanged)
    Q_PROPERTY(double radius READ radius NOTIFY radiusChanged)
public:
    explicit MyDecorationPainter(QQuickItem *parent = nullptr);

    QVariant decoration() const { return m_value; }
    void setDecoration(const QVariant &value);
    double factor() const { return m_factor; }
    void setFactor(double factor);
    double outset() const { return m_outset; }
    // the box's top-left corner radius in logical pixels (for clipping content alike)
    double radius() const;

    void paint(QPainter *painter) override;

    // The shadows of a box of `size` (logical pixels), on a transparent image that
    // extends `outset` beyond the box on every side, at a device pixel ratio. A wide box's
    // is a narrower one's with its middle column repeated, unless `whole` (uncached).
    static QImage shadowLayer(
        const MyDecoration_c &d, double factor, QSizeF size, double outset, double dpr, bool whole = false);
    // How far the shadows of a decoration reach beyond its box.
    static double outsetOf(const MyDecoration_c &d, double factor);

signals:
    void decorationChanged();
    void factorChanged();
    void outsetChanged();
    void radiusChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void refresh();

    QVariant m_value;
    std::optional<MyDecoration_c> m_decoration;
    double m_factor = 1.0;
    double m_outset = 0;
};
