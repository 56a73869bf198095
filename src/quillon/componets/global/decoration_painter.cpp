#include "quillon/componets/global/decoration_painter.h"
#include "quillon/componets/global/shadow_blur.h"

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

// Both are kept to the end of the process: workers may still be drawing into them.
MyPictureCache &layerCache()
{
    // cost in kilobytes: about 48 MB of shadow layers
    static auto *cache = new MyPictureCache(48 * 1024);
    return *cache;
}

// Whole pictures (shadows, fill and border) of the decorations shown, about 32 MB.
MyPictureCache &pictureCache()
{
    static auto *cache = new MyPictureCache(32 * 1024);
    return *cache;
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

// How many device-pixel lines (columns, or rows) of a box's shadow layer, after line
// *first, repeat it: those further than every shadow's blur reaches from the rounded
// ends of its shape.
int repeatedLines(const MyDecoration_c &d, double factor, QSizeF size, double outset, double dpr,
    Qt::Orientation lines, int *first)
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
        const bool columns = lines == Qt::Vertical;
        from = std::max(from, ((columns ? box.left() : box.top()) + corner) * dpr + reach);
        to = std::min(to, ((columns ? box.right() : box.bottom()) - corner) * dpr - reach);
        any = true;
    }
    if (!any || !(to > from))
        return 0;
    *first = int(std::ceil(from));
    return std::max(0, int(std::floor(to)) - *first);
}

// Device-pixel lines [lo, hi] of a picture alike along one axis.
struct Zone {
    int lo = std::numeric_limits<int>::min() / 2;
    int hi = std::numeric_limits<int>::max() / 2;
    Zone &operator&=(const Zone &o)
    {
        lo = std::max(lo, o.lo);
        hi = std::min(hi, o.hi);
        return *this;
    }
    int size() const { return hi - lo; }
};

// The lines (columns, Qt::Vertical, or rows) of a decoration's whole picture that are alike:
// clear of its shadows' rounded ends and blur, of the box's corners and of a gradient's run.
Zone alikeLines(const MyDecoration_c &d, double factor, QSizeF size, double outset, double dpr,
    Qt::Orientation lines, bool fills)
{
    constexpr Zone none {0, -1};
    if (d.isCircle())
        return none;
    const bool columns = lines == Qt::Vertical;
    Zone zone;
    const bool shadowed = std::any_of(d.shadows.begin(), d.shadows.end(),
        [&](const MyShadow_c &s) { return shadowBox(s, factor, size, outset).has_value(); });
    if (shadowed) {
        int first = 0;
        const int repeat = repeatedLines(d, factor, size, outset, dpr, lines, &first);
        if (repeat <= 0)
            return none;
        zone &= Zone {first, first + repeat};
    }
    if (fills) {
        // a gradient runs from left to right (rows alike) or corner to corner (none)
        if (!d.gradient.isEmpty() && (columns || d.gradientDiagonal))
            return none;
        const Radii r = radiiOf(d, factor, size);
        const double limit = std::max(0.0, std::min(size.width(), size.height()) / 2);
        // past the corners, and past the border's inner edge (its own corners lie within both)
        const double border = d.border ? std::max(0.0, d.border->width.at(factor)) : 0;
        const auto clamp = [&](double v) { return std::max(std::clamp(v, 0.0, limit), border); };
        const double start = (columns ? outset + std::max(clamp(r.tl), clamp(r.bl))
                                      : outset + std::max(clamp(r.tl), clamp(r.tr)));
        const double end = (columns ? outset + size.width() - std::max(clamp(r.tr), clamp(r.br))
                                    : outset + size.height() - std::max(clamp(r.bl), clamp(r.br)));
        // two pixels clear of where the corners' smoothed edges end
        zone &= Zone {int(std::ceil(start * dpr + 2)), int(std::floor(end * dpr - 2))};
    }
    return zone;
}

// How a decoration's picture is drawn for an item of `size`: for a box smaller by its
// alike middle lines but three, the middle one of those stretching back to the item's
// size, on each axis where the corners stay as they are.
struct Plan {
    bool draws = false;
    bool fills = false; // a fill, gradient or border to draw
    QSizeF drawn;
    int stretchColumn = -1, stretchRow = -1;
};

Plan planOf(const MyDecoration_c &d, double factor, QSizeF size, double outset, double dpr, bool whole)
{
    Plan plan;
    const QSizeF box(size.width() - 2 * outset, size.height() - 2 * outset);
    plan.fills = (d.color && d.color->alpha() > 0) || !d.gradient.isEmpty()
        || (d.border && d.border->color.alpha() > 0 && d.border->width.at(factor) > 0);
    plan.draws = box.width() > 0 && box.height() > 0 && (plan.fills || MyDecorationPainter::outsetOf(d, factor) > 0);
    if (!plan.draws)
        return plan;
    plan.drawn = size;
    for (const Qt::Orientation lines : {Qt::Vertical, Qt::Horizontal}) {
        const Zone zone = whole ? Zone {0, -1} : alikeLines(d, factor, box, outset, dpr, lines, plan.fills);
        if (zone.size() < kLeastRepeat)
            continue;
        const bool columns = lines == Qt::Vertical;
        const double cut = (zone.size() - 2) / dpr;
        const QSizeF smaller = columns ? QSizeF(plan.drawn.width() - cut, plan.drawn.height())
                                       : QSizeF(plan.drawn.width(), plan.drawn.height() - cut);
        const QSizeF smallerBox(smaller.width() - 2 * outset, smaller.height() - 2 * outset);
        if (radiiOf(d, factor, smallerBox) != radiiOf(d, factor, box))
            continue;
        plan.drawn = smaller;
        (columns ? plan.stretchColumn : plan.stretchRow) = zone.lo + 1;
    }
    return plan;
}

// The cache key of the picture drawn for an item of `size` (the drawn size of its plan).
QString pictureKey(const MyDecoration_c &d, double factor, QSizeF size, double outset, double dpr, bool fills)
{
    const QSizeF box(size.width() - 2 * outset, size.height() - 2 * outset);
    const QSize pixels = (size * dpr).toSize();
    QString key = layerKey(d, factor, box, outset, dpr);
    key += QStringLiteral("|%1x%2").arg(pixels.width()).arg(pixels.height());
    if (fills) {
        if (d.color)
            key += QStringLiteral("|f%1").arg(d.color->rgba());
        if (!d.gradient.isEmpty()) {
            key += d.gradientDiagonal ? QStringLiteral("|g\\") : QStringLiteral("|g-");
            for (const QColor &c : d.gradient)
                key += QStringLiteral(",%1").arg(c.rgba());
        }
        if (d.border)
            key += QStringLiteral("|b%1:%2").arg(d.border->color.rgba()).arg(d.border->width.at(factor));
    }
    return key;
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
    if (QImage hit = whole ? QImage() : layerCache().find(key); !hit.isNull())
        return hit;

    const QSize pixels((QSizeF(size.width() + 2 * outset, size.height() + 2 * outset) * dpr).toSize());
    // nothing to draw on (an item laid out at no size, or too large to allocate)
    if (pixels.isEmpty())
        return {};
    // A wide box's shadows are alike in every column of its middle: draw them for a box
    // narrower by those columns and repeat the one left; a tall box's likewise by rows.
    // A bar whose width glides (a progress fill) then blurs only its ends at each step,
    // not its whole length, and a large card only its corners.
    for (const Qt::Orientation lines : {Qt::Vertical, Qt::Horizontal}) {
        const bool columns = lines == Qt::Vertical;
        int first = 0;
        const int repeat = whole ? 0 : repeatedLines(d, factor, size, outset, dpr, lines, &first);
        if (repeat < kLeastRepeat)
            continue;
        const QSizeF narrowSize = columns ? QSizeF(size.width() - repeat / dpr, size.height())
                                          : QSizeF(size.width(), size.height() - repeat / dpr);
        const QImage narrow = radiiOf(d, factor, narrowSize) == radiiOf(d, factor, size)
            ? shadowLayer(d, factor, narrowSize, outset, dpr)
            : QImage();
        const QSize expected = narrow.size() + (columns ? QSize(repeat, 0) : QSize(0, repeat));
        if (narrow.isNull() || expected != pixels)
            continue;
        QImage layer = MyPicture::widened(narrow, first, repeat, lines);
        if (!layer.isNull()) {
            layerCache().keep(key, layer);
            return layer;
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
        layerCache().keep(key, layer);
    return layer;
}

MyDecorationPainter::MyDecorationPainter(QQuickItem *parent)
    : MyImageItem(parent)
{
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
    pictureChanged();
}

void MyDecorationPainter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    MyImageItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        emit radiusChanged();
}

MyPicture MyDecorationPainter::picture(double dpr) const
{
    return m_decoration ? picture(*m_decoration, m_factor, QSizeF(width(), height()), m_outset, dpr) : MyPicture();
}

std::function<void()> MyDecorationPainter::pictureAhead(double dpr) const
{
    if (!m_decoration)
        return {};
    const QSizeF size(width(), height());
    // a picture kept already needs no worker: rows made while a list scrolls mostly are
    const Plan plan = planOf(*m_decoration, m_factor, size, m_outset, dpr, false);
    if (!plan.draws || !pictureCache().find(pictureKey(*m_decoration, m_factor, plan.drawn, m_outset, dpr, plan.fills)).isNull())
        return {};
    return [d = *m_decoration, factor = m_factor, size, outset = m_outset, dpr] {
        picture(d, factor, size, outset, dpr);
    };
}

MyPicture MyDecorationPainter::picture(
    const MyDecoration_c &d, double factor, QSizeF size, double outset, double dpr, bool whole)
{
    const Plan plan = planOf(d, factor, size, outset, dpr, whole);
    if (!plan.draws)
        return {};
    MyPicture out;
    out.stretchColumn = plan.stretchColumn;
    out.stretchRow = plan.stretchRow;
    out.image = drawnWhole(d, factor, plan.drawn, outset, dpr, plan.fills);
    return out;
}

QImage MyDecorationPainter::drawnWhole(
    const MyDecoration_c &d, double factor, QSizeF size, double outset, double dpr, bool fills)
{
    const QRectF box(outset, outset, size.width() - 2 * outset, size.height() - 2 * outset);
    const QSize pixels = (size * dpr).toSize();
    if (pixels.isEmpty())
        return {};
    const QString key = pictureKey(d, factor, size, outset, dpr, fills);
    if (QImage hit = pictureCache().find(key); !hit.isNull())
        return hit;

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (outsetOf(d, factor) > 0)
        painter.drawImage(QRectF(QPointF(0, 0), size), shadowLayer(d, factor, box.size(), outset, dpr));

    const Radii radii = radiiOf(d, factor, box.size());
    const QPainterPath shape = shapePath(box, d.isCircle(), radii);
    if (d.color && d.color->alpha() > 0)
        painter.fillPath(shape, *d.color);
    if (!d.gradient.isEmpty()) {
        QLinearGradient g = d.gradientDiagonal ? QLinearGradient(box.topLeft(), box.bottomRight())
                                               : QLinearGradient(box.left(), 0, box.right(), 0);
        const qsizetype n = d.gradient.size();
        for (qsizetype i = 0; i < n; ++i)
            g.setColorAt(n == 1 ? 0 : double(i) / double(n - 1), d.gradient[i]);
        painter.fillPath(shape, g);
    }
    if (d.border && d.border->color.alpha() > 0 && d.border->width.at(factor) > 0) {
        const double w = d.border->width.at(factor);
        // drawn inside the box: the ring between the shape and the shape made smaller by the width
        const QRectF inner = box.adjusted(w, w, -w, -w);
        QPainterPath ring = shape;
        if (inner.width() > 0 && inner.height() > 0) {
            const Radii in {std::max(0.0, radii.tl - w), std::max(0.0, radii.tr - w), std::max(0.0, radii.bl - w),
                std::max(0.0, radii.br - w)};
            ring.addPath(shapePath(inner, d.isCircle(), in));
            ring.setFillRule(Qt::OddEvenFill);
        }
        painter.fillPath(ring, d.border->color);
    }
    painter.end();
    pictureCache().keep(key, image);
    return image;
}
