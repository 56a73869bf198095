#pragma once

#include "quillon/componets/global/image_item.h"
#include "quillon/store/theme_decoration.h"

#include <QImage>
#include <QVariant>
#include <optional>

// Paints one decoration: its shadows, fill, gradient and border. The box is this
// item's area less `outset` on every side; the outset leaves room for the shadows.
// Shadows are drawn like CSS box shadows (shape grown by the spread, moved by the
// offset, Gaussian blur of sigma 0.57735·blur + 0.5) on the CPU, so they look the same
// on every scene-graph backend, the software one included. The whole picture and each
// shadow layer are cached by their geometry, so rows of one size share them (and one
// texture). Use it through MyDecoration.qml.
class MyDecorationPainter : public MyImageItem {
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

    // The decoration drawn over an item of `size` (the box and `outset` around it) at a
    // device pixel ratio, its alike middle lines left to stretch unless `whole`; a null
    // image when it draws nothing.
    static MyPicture picture(
        const MyDecoration_c &d, double factor, QSizeF size, double outset, double dpr, bool whole = false);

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
    MyPicture picture(double dpr) const override;
    std::function<void()> pictureAhead(double dpr) const override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void refresh();
    // the picture of an item of `size`, drawn whole and cached; `fills` when it has a fill,
    // gradient or border to draw
    static QImage drawnWhole(
        const MyDecoration_c &d, double factor, QSizeF size, double outset, double dpr, bool fills);

    QVariant m_value;
    std::optional<MyDecoration_c> m_decoration;
    double m_factor = 1.0;
    double m_outset = 0;
};
