#include "quillon/componets/global/decoration_painter.h"
#include "quillon/componets/global/shadow_blur.h"

#include <QCache>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

struct Radii {
    double tl = 0, tr = 0, bl = 0, br = 0;
};

Radii radiiOf(const MyDecoration_c &d, double factor, QSizeF size)
{
    const QList<double> r = d.radiiAt(factor, size.width(), size.height());
    return {r[0], r[1], r[2], r[3]};
}

// The outline of the box: a circle in the middle of it, or a rectangle with its corners.
QPainterPath shapePath(const QRectF &box, bool circle, const Radii &r)
{
    QPainterPath path;
    if (circle) {
        const double side = std::min(box.width(), box.height());
        path.addEllipse(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side));
        return path;
    }
    const double limit = std::max(0.0, std::min(box.width(), box.height()) / 2);
    const double tl = std::clamp(r.tl, 0.0, limit), tr = std::clamp(r.tr, 0.0, limit);
    const double bl = std::clamp(r.bl, 0.0, limit), br = std::clamp(r.br, 0.0, limit);
    path.moveTo(box.left() + tl, box.top());
    path.lineTo(box.right() - tr, box.top());
    if (tr > 0)
        path.arcTo(QRectF(box.right() - 2 * tr, box.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(box.right(), box.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(box.right() - 2 * br, box.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(box.left() + bl, box.bottom());
    if (bl > 0)
        path.arcTo(QRectF(box.left(), box.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(box.left(), box.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(box.left(), box.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

// A blurred shadow of a path, coloured, as an image placed at `origin` (device pixels).
QImage blurredShadow(const QPainterPath &path, const QColor &color, double sigma, QPoint *origin)
{
    const int margin = int(std::ceil(3 * sigma)) + 1;
    const QRect bounds = path.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
    const int w = bounds.width(), h = bounds.height();
    QImage mask(w, h, QImage::Format_Alpha8);
    if (mask.isNull())
        return {};
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-bounds.topLeft());
        p.fillPath(path, Qt::black);
    }
    const QImage out = ShadowBlur::coloured(mask, color, sigma);
    *origin = bounds.topLeft();
    return out;
}

QString layerKey(const MyDecoration_c &d, double factor, QSizeF size, double outset, double dpr)
{
    QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(outset)
                      .arg(dpr)
                      .arg(factor)
                      .arg(int(d.shape));
    const Radii r = radiiOf(d, factor, size);
    key += QStringLiteral("|%1,%2,%3,%4").arg(r.tl).arg(r.tr).arg(r.bl).arg(r.br);
    for (const MyShadow_c &s : d.shadows)
        key += QStringLiteral("|%1:%2,%3,%4,%5")
                   .arg(s.color.rgba())
                   .arg(s.dx.at(factor))
                   .arg(s.dy.at(factor))
                   .arg(s.blur.at(factor))
                   .arg(s.spread.at(factor));
    return key;
}

QCache<QString, QImage> &layerCache()
{
    // cost in kilobytes: about 48 MB of shadow layers
    static QCache<QString, QImage> cache(48 * 1024);
    return cache;
}

// Below this many alike columns a narrower layer saves too little to be worth it.
constexpr int kLeastRepeat = 16;

bool operator==(const Radii &a, const Radii &b)
{
    return a.tl == b.tl && a.tr == b.tr && a.bl == b.bl && a.br == b.br;
}

// Where one shadow's shape lies in a layer: the box moved by its offset and grown by its
// spread; none for a shadow that draws nothing (clear, or spread below nothing).
std::optional<QRectF> shadowBox(const MyShadow_c &s, double factor, QSizeF size, double outset)
{
    if (s.color.alpha() == 0)
        return std::nullopt;
    const double spread = s.spread.at(factor);
    const QRectF box = QRectF(outset + s.dx.at(factor), outset + s.dy.at(factor), size.width(), size.height())
                           .adjusted(-spread, -spread, spread, spread);
    if (box.width() <= 0 || box.height() <= 0)
        return std::nullopt;
    return box;
}

void keepLayer(const QString &key, const QImage &layer)
{
    layerCache().insert(key, new QImage(layer), std::max<qsizetype>(1, layer.sizeInBytes() / 1024));
}

// How many device-pixel columns of a box's shadow layer, after column *first, repeat it:
// those further than every shadow's blur reaches from the rounded ends of its shape.
int repeatedColumns(const MyDecoration_c &d, double factor, QSizeF size, double outset, double dpr, int *first)
{
    if (d.isCircle())
        return 0;
    const Radii r = radiiOf(d, factor, size);
    double from = -std::numeric_limits<double>::infinity(), to = std::numeric_limits<double>::infinity();
    bool any = false;
    for (const MyShadow_c &s : d.shadows) {
        const std::optional<QRectF> drawn = shadowBox(s, factor, size, outset);
        if (!drawn)
            continue;
        const QRectF &box = *drawn;
        // the corners as the shape draws them: no more than half the shorter side
        const double limit = std::max(0.0, std::min(box.width(), box.height()) / 2);
        const double corner = std::clamp(std::max({r.tl, r.tr, r.bl, r.br}), 0.0, limit);
        // three box blurs of the Gaussian's width reach no further than 3 sigma and a
        // pixel for each; the mask's edge pixel is partly covered
        const double sigma = ShadowBlur::sigmaOf(s.blur.at(factor)) * dpr;
        const double reach = (sigma > 0 ? std::ceil(3 * sigma) + 3 : 0) + 2;
        from = std::max(from, (box.left() + corner) * dpr + reach);
        to = std::min(to, (box.right() - corner) * dpr - reach);
        any = true;
    }
    if (!any || !(to > from))
        return 0;
    *first = int(std::ceil(from));
    return std::max(0, int(std::floor(to)) - *first);
}

// The layer `narrow` with its column `at` repeated `repeat` more times.
QImage widened(const QImage &narrow, int at, int repeat)
{
    QImage out(narrow.width() + repeat, narrow.height(), narrow.format());
    if (out.isNull())
        return {};
    out.setDevicePixelRatio(narrow.devicePixelRatio());
    const int right = narrow.width() - at - 1;
    for (int y = 0; y < narrow.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(narrow.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        std::copy(src, src + at + 1, dst);
        std::fill(dst + at + 1, dst + at + 1 + repeat, src[at]);
        std::copy(src + at + 1, src + at + 1 + right, dst + at + 1 + repeat);
    }
    return out;
}

} // namespace

double MyDecorationPainter::outsetOf(const MyDecoration_c &d, double factor)
{
    double reach = 0;
    for (const MyShadow_c &s : d.shadows) {
        if (s.color.alpha() == 0)
            continue;
        const double r = std::max(std::abs(s.dx.at(factor)), std::abs(s.dy.at(factor)))
            + std::max(0.0, s.spread.at(factor)) + ShadowBlur::reachOf(s.blur.at(factor));
        reach = std::max(reach, r);
    }
    return reach > 0 ? std::ceil(reach) + 1 : 0;
}

QImage MyDecorationPainter::shadowLayer(
    const MyDecoration_c &d, double factor, QSizeF size, double outset, double dpr, bool whole)
{
    const QString key = layerKey(d, factor, size, outset, dpr);
    if (const QImage *hit = whole ? nullptr : layerCache().object(key))
        return *hit;

    const QSize pixels((QSizeF(size.width() + 2 * outset, size.height() + 2 * outset) * dpr).toSize());
    // nothing to draw on (an item laid out at no size, or too large to allocate)
    if (pixels.isEmpty())
        return {};
    // A wide box's shadows are alike in every column of its middle: draw them for a box
    // narrower by those columns and repeat the one left. A bar whose width glides (a
    // progress fill) then blurs only its ends at each step, not its whole length.
    int first = 0;
    if (const int repeat = whole ? 0 : repeatedColumns(d, factor, size, outset, dpr, &first); repeat >= kLeastRepeat) {
        const QSizeF narrowSize(size.width() - repeat / dpr, size.height());
        const QImage narrow = radiiOf(d, factor, narrowSize) == radiiOf(d, factor, size)
            ? shadowLayer(d, factor, narrowSize, outset, dpr)
            : QImage();
        if (!narrow.isNull() && narrow.width() + repeat == pixels.width() && narrow.height() == pixels.height()) {
            QImage layer = widened(narrow, first, repeat);
            if (!layer.isNull()) {
                keepLayer(key, layer);
                return layer;
            }
        }
    }
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return {};
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    const Radii radii = radiiOf(d, factor, size);
    for (const MyShadow_c &s : d.shadows) {
        // the shadow keeps the box's corners; a circle grows with its box
        const std::optional<QRectF> drawn = shadowBox(s, factor, size, outset);
        if (!drawn)
            continue;
        const QRectF &box = *drawn;
        QTransform toDevice = QTransform::fromScale(dpr, dpr);
        const QPainterPath path = toDevice.map(shapePath(box, d.isCircle(), radii));
        const double sigma = ShadowBlur::sigmaOf(s.blur.at(factor)) * dpr;
        if (sigma <= 0) {
            p.fillPath(path, s.color);
            continue;
        }
        QPoint origin;
        const QImage shadow = blurredShadow(path, s.color, sigma, &origin);
        p.drawImage(origin, shadow);
    }
    p.end();
    layer.setDevicePixelRatio(dpr);
    if (!whole)
        keepLayer(key, layer);
    return layer;
}

MyDecorationPainter::MyDecorationPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void MyDecorationPainter::setDecoration(const QVariant &value)
{
    m_value = value;
    if (value.metaType() == QMetaType::fromType<MyDecoration_c>())
        m_decoration = value.value<MyDecoration_c>();
    else
        m_decoration.reset(); // null or undefined: nothing to draw
    emit decorationChanged();
    refresh();
}

void MyDecorationPainter::setFactor(double factor)
{
    if (factor == m_factor || !std::isfinite(factor) || factor <= 0)
        return;
    m_factor = factor;
    emit factorChanged();
    refresh();
}

double MyDecorationPainter::radius() const
{
    if (!m_decoration)
        return 0;
    const QSizeF box(width() - 2 * m_outset, height() - 2 * m_outset);
    return radiiOf(*m_decoration, m_factor, box).tl;
}

void MyDecorationPainter::refresh()
{
    const double outset = m_decoration ? outsetOf(*m_decoration, m_factor) : 0;
    if (outset != m_outset) {
        m_outset = outset;
        emit outsetChanged();
    }
    emit radiusChanged();
    update();
}

void MyDecorationPainter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        emit radiusChanged();
        update();
    }
}

void MyDecorationPainter::paint(QPainter *painter)
{
    if (!m_decoration)
        return;
    const MyDecoration_c &d = *m_decoration;
    const QRectF box(m_outset, m_outset, width() - 2 * m_outset, height() - 2 * m_outset);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);

    if (outsetOf(d, m_factor) > 0) {
        const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        painter->drawImage(QRectF(0, 0, width(), height()), shadowLayer(d, m_factor, box.size(), m_outset, dpr));
    }

    const Radii radii = radiiOf(d, m_factor, box.size());
    const QPainterPath shape = shapePath(box, d.isCircle(), radii);
    if (d.color && d.color->alpha() > 0)
        painter->fillPath(shape, *d.color);
    if (!d.gradient.isEmpty()) {
        QLinearGradient g = d.gradientDiagonal ? QLinearGradient(box.topLeft(), box.bottomRight())
                                               : QLinearGradient(box.left(), 0, box.right(), 0);
        const qsizetype n = d.gradient.size();
        for (qsizetype i = 0; i < n; ++i)
            g.setColorAt(n == 1 ? 0 : double(i) / double(n - 1), d.gradient[i]);
        painter->fillPath(shape, g);
    }
    if (d.border && d.border->color.alpha() > 0) {
        const double w = d.border->width.at(m_factor);
        if (w > 0) {
            // drawn inside the box: the ring between the shape and the shape made smaller by the width
            const QRectF inner = box.adjusted(w, w, -w, -w);
            QPainterPath ring = shape;
            if (inner.width() > 0 && inner.height() > 0) {
                const Radii in {std::max(0.0, radii.tl - w), std::max(0.0, radii.tr - w), std::max(0.0, radii.bl - w),
                    std::max(0.0, radii.br - w)};
                ring.addPath(shapePath(inner, d.isCircle(), in));
                ring.setFillRule(Qt::OddEvenFill);
            }
            painter->fillPath(ring, d.border->color);
        }
    }
}
