/*
 * Turns barrage lines into ready-made images and moves them by the clock. sync() matches the given
 * lines to the sprites by tag, advance() works out where each sprite is and returns the region
 * that changed, and paint() draws from the places advance() stored. A frame therefore goes sync,
 * advance, clear, paint. Places are in logical pixels, while the images hold m_dpr times as many
 * device pixels.
 */
#include "overlay/barrage_band.h"

#include "overlay/barrage_scheduling.h"
#include "overlay/barrage_store.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

MyTextStyle_c lineStyle(const BarrageBand::Look &look, const QColor &color)
{
    MyTextStyles_c::Named n;
    n.color = color;
    n.fontSize = std::max(1.0, look.fontSize);
    n.fontWeight = look.bold ? 700 : 400;
    n.shadows = MyTextShadowStyle_c::getTextShadow(MyTextShadowStyle_e(look.shadowStyle)).value_or(QList<MyTextShadow_c>());
    return MyTextStyles_c::getTextStyle(MyTextStyles_c::Kind::Cross, n);
}

} // namespace

// With a band of 800, a text of 200 and a crossing of 1000 ms the speed is 1 pixel per ms: x is
// 800 at age 0, 500 at age 300 and -200 at age 1000. A negative age counts as 0, and a crossing
// time below 1 as 1.
int BarrageBand::xAt(int bandWidth, double textWidth, qint64 ageMs, qint64 crossMs)
{
    const double speed = (bandWidth + textWidth) / double(std::max<qint64>(1, crossMs));
    return int(std::floor(bandWidth - speed * double(std::max<qint64>(0, ageMs))));
}

void BarrageBand::setLook(const Look &look)
{
    if (look == m_look && !m_plain.family.isEmpty())
        return;
    m_look = look;
    m_plain = lineStyle(look, look.color);
    m_selected = lineStyle(look, look.selectColor);
    // a line's shadows are blurred again only when more than the colours changed
    for (Sprite &s : m_sprites)
        render(s);
}

void BarrageBand::setSize(QSize size)
{
    // The old places are forgotten rather than reported by advance(), so after a size change the
    // caller has to repaint the whole band itself.
    m_size = size;
    // the places are found again on the next frame
    for (Sprite &s : m_sprites)
        s.shown = {};
    m_owed = {};
}

void BarrageBand::setDevicePixelRatio(double dpr)
{
    dpr = dpr > 0 ? dpr : 1;
    if (dpr == m_dpr)
        return;
    m_dpr = dpr;
    for (Sprite &s : m_sprites)
        render(s);
}

void BarrageBand::render(Sprite &s) const
{
    SoftShadowText::Look look;
    look.text = s.content;
    look.style = s.selected ? m_selected : m_plain;
    const SoftShadowText::Picture pic = SoftShadowText::render(look, m_dpr, &s.shadows);
    s.image = pic.image;
    s.origin = QPoint(qRound(pic.origin.x()), qRound(pic.origin.y()));
    // Back to logical pixels, rounded: 301 device pixels at a ratio of 1.5 become 201.
    s.logicalSize = pic.image.isNull() ? QSize() : (QSizeF(pic.image.size()) / m_dpr).toSize();
    // Makes advance() report the line even if it has not moved, since its pixels differ now.
    s.redrawn = true;
}

void BarrageBand::sync(const std::deque<MyBarrageItem> &lines, qint64 selectId)
{
    QHash<qint64, size_t> known;
    for (size_t i = 0; i < m_sprites.size(); ++i)
        known.insert(m_sprites[i].tag, i);
    std::vector<Sprite> next;
    next.reserve(lines.size());
    for (const MyBarrageItem &line : lines) {
        if (line.lane < 0)
            continue;
        // Compared by id, not by tag, so two lines that share an id are selected together.
        const bool selected = line.id == selectId;
        const int laneY = qRound(line.lane * m_look.lineHeight);
        const auto at = known.constFind(line.tag);
        if (at != known.cend()) {
            Sprite s = std::move(m_sprites[*at]);
            // Moving a sprite leaves its tag readable, so it is overwritten here. The loop below
            // would otherwise take the line for a gone one and add its place to m_owed.
            m_sprites[*at].tag = -1; // taken
            s.laneY = laneY;
            if (s.selected != selected || s.content != line.content) {
                s.selected = selected;
                s.content = line.content;
                render(s);
            }
            next.push_back(std::move(s));
            continue;
        }
        Sprite s;
        s.tag = line.tag;
        s.content = line.content;
        s.textWidth = line.textWidth;
        s.bornMs = line.bornMs;
        s.laneY = laneY;
        s.selected = selected;
        render(s);
        next.push_back(std::move(s));
    }
    for (const Sprite &gone : m_sprites)
        if (gone.tag != -1)
            m_owed += gone.shown;
    m_sprites = std::move(next);
}

QRegion BarrageBand::advance(qint64 nowMs)
{
    const QRect band(QPoint(), m_size);
    QRegion dirty = m_owed;
    m_owed = {};
    for (Sprite &s : m_sprites) {
        QRect place;
        QPoint at;
        if (!s.image.isNull()) {
            const int x = xAt(m_size.width(), s.textWidth, nowMs - s.bornMs, WvnBarrageScheduling_c::lineCrossMs);
            at = QPoint(x, s.laneY) + s.origin;
            place = QRect(at, s.logicalSize) & band;
        }
        // The clipped place alone can't show movement: an image 1000 wide over a band of 400
        // covers the same 400 pixels at x -100 and at x -101. The unclipped corner in `at` tells
        // the two apart.
        if (place == s.shown && at == s.at && !s.redrawn)
            continue;
        dirty += s.shown;
        dirty += place;
        s.shown = place;
        s.at = at;
        s.redrawn = false;
    }
    return dirty;
}

void BarrageBand::clear(QPainter &p, const QRegion &region)
{
    const QPainter::CompositionMode mode = p.compositionMode();
    // Blending a transparent colour over a pixel would leave it as it was; Source mode overwrites
    // it. The painter's former mode is put back afterwards.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &r : region)
        p.fillRect(r, Qt::transparent);
    p.setCompositionMode(mode);
}

void BarrageBand::paint(QPainter &p, const QRegion &region) const
{
    // each piece of the region is drawn once from the lines over it, so no pixel outside
    // it is blended twice and no clip is needed; whole-pixel places make every draw a copy
    for (const QRect &r : region) {
        for (const Sprite &s : m_sprites) {
            const QRect part = s.shown & r;
            if (part.isEmpty())
                continue;
            // An image placed at x -30 whose visible part starts at 0 is read from logical pixel
            // 30, which is device pixel 60 at a ratio of 2.
            const QPoint inImage = part.topLeft() - s.at;
            p.drawImage(QPointF(part.topLeft()), s.image, QRectF(QPointF(inImage) * m_dpr, QSizeF(part.size()) * m_dpr));
        }
    }
}

QImage BarrageBand::picture() const
{
    QImage out(m_size * m_dpr, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(m_dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    paint(p, QRegion(QRect(QPoint(), m_size)));
    return out;
}

QRect BarrageBand::placeOf(qint64 tag) const
{
    for (const Sprite &s : m_sprites)
        if (s.tag == tag)
            return s.shown;
    return {};
}
