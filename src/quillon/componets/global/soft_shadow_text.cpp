/*
 * Lays a text out, paints its blurred shadows and, unless shadowOnly is set, its glyphs into one
 * image, and hands that to the scene graph as a texture. Changes gather in m_look and end in
 * lookChanged(), which marks the item dirty; the next updatePaintNode() then calls render() with
 * the item's width. The shadow layer in m_shadows outlives a render and is reused while its key
 * matches. follow() hangs such an item beneath another text and keeps it in step through that
 * text's property signals.
 */
#include "quillon/componets/global/soft_shadow_text.h"
#include "quillon/componets/global/shadow_blur.h"

#include <QFontMetricsF>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString shadowTextShown(const SoftShadowText::Look &l, const QFont &font)
{
    QString t = l.text;
    if (l.elide && !l.wrap && l.width > 0) {
        const QFontMetricsF m(font);
        if (m.horizontalAdvance(t) > l.width)
            t = m.elidedText(t, Qt::ElideRight, l.width);
    }
    // QTextLayout takes its text as one paragraph and starts a new line at a line separator, not
    // at a newline.
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return t;
}

// Lays the text out in lines of `lineWidth` from the box's top; the box's size.
QSizeF shadowTextLines(QTextLayout &layout, const SoftShadowText::Look &l, double lineWidth)
{
    QTextOption option(Qt::Alignment(l.alignment) & Qt::AlignHorizontal_Mask);
    option.setWrapMode(l.wrap && l.width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    double widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it is set before the next
        // createLine() and before the height is read.
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, y};
}

// The text laid out in its box; the box's size.
QSizeF shadowTextInBox(QTextLayout &layout, const SoftShadowText::Look &l)
{
    if (l.width > 0)
        return {l.width, shadowTextLines(layout, l, l.width).height()};
    // unbounded: the widest line is the box, and the others align within it
    const QSizeF natural = shadowTextLines(layout, l, std::numeric_limits<qreal>::max() / 4);
    return {natural.width(), shadowTextLines(layout, l, natural.width()).height()};
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect inkBounds(const QImage &image)
{
    // Starts inside out, so the first pixel with ink replaces all four; a bottom still at -1 means
    // none was found.
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x])) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

SoftShadowText::SoftShadowText(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

SoftShadowText *SoftShadowText::shadowOf(const QQuickItem *text)
{
    if (!text)
        return nullptr;
    for (QQuickItem *child : text->childItems())
        if (auto *shadow = qobject_cast<SoftShadowText *>(child); shadow && shadow->m_target == text)
            return shadow;
    return nullptr;
}

// A text has at most one such item: a later call finds and updates it, or deletes it once the
// style has no shadows. As a child of the text it is destroyed with it, so m_target stays valid.
void SoftShadowText::follow(QQuickItem *text, const MyTextStyle_c &style)
{
    if (!text)
        return;
    SoftShadowText *shadow = shadowOf(text);
    if (!style.hasShadow()) {
        delete shadow;
        return;
    }
    if (!shadow) {
        shadow = new SoftShadowText(text);
        shadow->m_target = text;
        shadow->setZ(-1);
        shadow->m_look.shadowOnly = true;
        const QMetaObject *from = text->metaObject();
        // Found by its signature at run time, so this string has to change with the slot's name.
        const QMetaMethod take = staticMetaObject.method(staticMetaObject.indexOfSlot("takeTargetLook()"));
        // A property the item's type lacks has no notify signal and is skipped.
        for (const char *name : {"text", "width", "effectiveHorizontalAlignment", "wrapMode", "elide"}) {
            const QMetaProperty p = from->property(from->indexOfProperty(name));
            if (p.hasNotifySignal())
                connect(text, p.notifySignal(), shadow, take);
        }
    }
    shadow->m_look.style = style;
    shadow->takeTargetLook();
    // The setters above report only what differs, so a changed style alone would otherwise go
    // unpainted.
    shadow->lookChanged();
}

void SoftShadowText::takeTargetLook()
{
    if (!m_target)
        return;
    setWidth(m_target->width());
    setText(m_target->property("text").toString());
    setHorizontalAlignment(m_target->property("effectiveHorizontalAlignment").toInt());
    setWrap(m_target->property("wrapMode").toInt() != QTextOption::NoWrap);
    setElide(m_target->property("elide").toInt() != Qt::ElideNone);
}

void SoftShadowText::setText(const QString &t)
{
    if (t == m_look.text)
        return;
    m_look.text = t;
    lookChanged();
}

// Unlike the other setters this one compares nothing, so setting an equal style repaints too.
void SoftShadowText::setTextStyle(const MyTextStyle_c &s)
{
    m_look.style = s;
    lookChanged();
}

void SoftShadowText::setHorizontalAlignment(int a)
{
    if (a == m_look.alignment)
        return;
    m_look.alignment = a;
    lookChanged();
}

void SoftShadowText::setWrap(bool on)
{
    if (on == m_look.wrap)
        return;
    m_look.wrap = on;
    lookChanged();
}

void SoftShadowText::setElide(bool on)
{
    if (on == m_look.elide)
        return;
    m_look.elide = on;
    lookChanged();
}

void SoftShadowText::setShadowOnly(bool on)
{
    if (on == m_look.shadowOnly)
        return;
    m_look.shadowOnly = on;
    lookChanged();
}

void SoftShadowText::lookChanged()
{
    // updatePaintNode() hands back the old node unless this is set, so update() alone would show
    // nothing new.
    m_dirty = true;
    updateImplicitSize();
    update();
    emit changed();
}

// The implicit width is that of the unwrapped text, whatever the item's width, so that the two
// don't chase each other; the height follows the real width when wrapping.
void SoftShadowText::updateImplicitSize()
{
    Look natural = m_look;
    natural.width = 0;
    const double w = boxSize(natural).width();
    Look bounded = m_look;
    bounded.width = m_look.wrap && widthValid() ? width() : 0;
    setImplicitSize(w, boxSize(bounded).height());
}

void SoftShadowText::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // the width places, wraps and cuts the lines
    if (newGeometry.width() != oldGeometry.width()) {
        m_dirty = true;
        if (m_look.wrap)
            updateImplicitSize();
        update();
    }
}

void SoftShadowText::substituteFamily()
{
    static const bool done = [] {
        QFont::insertSubstitution(MyTextStyles_c::family, QStringLiteral("WenQuanYi Micro Hei"));
        return true;
    }();
    Q_UNUSED(done);
}

QFont SoftShadowText::fontOf(const MyTextStyle_c &style)
{
    substituteFamily();
    QFont font(style.family);
    // QFont wants a pixel size above zero: 0.4 rounds to 0 and becomes 1.
    font.setPixelSize(std::max(1, qRound(style.pixelSize)));
    font.setWeight(QFont::Weight(std::clamp(style.weight, 1, 1000)));
    if (style.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return font;
}

QSizeF SoftShadowText::boxSize(const Look &look)
{
    if (look.text.isEmpty()) {
        // an empty line keeps a line's height, as a text item's does (a lyric's blank rows)
        Look blank = look;
        blank.text = QStringLiteral(" ");
        return QSizeF(0, boxSize(blank).height());
    }
    const QFont font = fontOf(look.style);
    QTextLayout layout(shadowTextShown(look, font), font);
    return shadowTextInBox(layout, look);
}

double SoftShadowText::blurExtent(double blurRadius)
{
    return std::ceil(ShadowBlur::reachOf(blurRadius));
}

SoftShadowText::Picture SoftShadowText::render(const Look &look, double devicePixelRatio, ShadowLayer *kept)
{
    const QList<MyTextShadow_c> &shadows = look.style.shadows;
    if (look.text.isEmpty() || (look.shadowOnly && shadows.isEmpty()))
        return {};
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const QFont font = fontOf(look.style);
    QTextLayout layout(shadowTextShown(look, font), font);
    const QSizeF box = shadowTextInBox(layout, look);
    if (box.isEmpty())
        return {};

    // The glyph colour and shadowOnly are left out, as neither alters the layer; whatever else
    // moves or reshapes a shadow has to be in here, or a stale layer is shown.
    QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                      .arg(look.text, font.key())
                      .arg(look.alignment)
                      .arg(look.wrap)
                      .arg(look.elide)
                      .arg(look.width)
                      .arg(dpr)
                      .arg(box.width())
                      .arg(box.height());
    for (const MyTextShadow_c &s : shadows)
        key += QStringLiteral("|%1:%2,%3,%4").arg(s.color.rgba()).arg(s.dx).arg(s.dy).arg(s.blur);
    ShadowLayer fresh;
    ShadowLayer &layer = kept ? *kept : fresh;
    if (layer.key != key || layer.image.isNull()) {
        double margin = 0;
        // One margin serves all sides: a blur reaching 19 with offsets 2 and -3 needs 19 + 3 = 22.
        for (const MyTextShadow_c &s : shadows)
            margin = std::max(margin, blurExtent(s.blur) + std::max(std::abs(s.dx), std::abs(s.dy)));
        margin = std::ceil(margin);
        // toSize() rounds to nearest, so a spare pixel covers what it drops: 144.3 wide at ratio
        // 1.5 is 216.45, rounds to 216 and gets 217.
        const QSize pixels = ((box + QSizeF(2 * margin, 2 * margin)) * dpr).toSize() + QSize(1, 1);
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // in the order given, each beneath the ones after it
        for (const MyTextShadow_c &s : shadows) {
            QImage mask(pixels, QImage::Format_Alpha8);
            mask.setDevicePixelRatio(dpr);
            mask.fill(0);
            {
                QPainter mp(&mask);
                mp.setPen(Qt::black);
                layout.draw(&mp, QPointF(margin + s.dx, margin + s.dy));
            }
            p.drawImage(QPointF(), ShadowBlur::coloured(mask, s.color, ShadowBlur::sigmaOf(s.blur) * dpr));
        }
        p.end();
        layer = {key, image, margin};
    }

    // A copy, since glyphs painted on the kept layer would still be there under the next colour.
    QImage image = layer.image.copy();
    image.setDevicePixelRatio(dpr);
    if (!look.shadowOnly) {
        QPainter p(&image);
        p.setPen(look.style.color);
        layout.draw(&p, QPointF(layer.margin, layer.margin));
    }
    // the blur's far reach rounds to nothing: every frame that moves the text repaints
    // its whole image, so the image ends where the ink does
    const QRect ink = inkBounds(image);
    if (ink.isEmpty())
        return {};
    // Ink is in device pixels, the origin in logical ones: margin 22 and ink from (30, 36) at
    // ratio 2 give (-22 + 15, -22 + 18) = (-7, -4).
    return {image.copy(ink), QPointF(-layer.margin, -layer.margin) + QPointF(ink.topLeft()) / dpr};
}

// With a threaded render loop this runs on the render thread while the GUI thread waits, so m_look
// can be read here.
QSGNode *SoftShadowText::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (!m_dirty || !window())
        return old;
    m_dirty = false;
    delete old; // with the texture it owns
    Look look = m_look;
    // m_look's own width is left at 0 by the setters; the item's goes in here.
    look.width = width();
    const Picture picture = render(look, window()->effectiveDevicePixelRatio(), &m_shadows);
    if (picture.image.isNull())
        return nullptr;
    QSGImageNode *node = window()->createImageNode();
    node->setTexture(window()->createTextureFromImage(picture.image));
    node->setOwnsTexture(true);
    // The target is in logical pixels, the source in the texture's own: 300 pixels at ratio 2 fill
    // 150.
    node->setRect(QRectF(picture.origin, QSizeF(picture.image.size()) / picture.image.devicePixelRatio()));
    node->setSourceRect(QRectF(QPointF(), QSizeF(picture.image.size())));
    // whole pixels where the CPU draws: an image placed between pixels is resampled on every frame
    const bool cpuDrawn = window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    node->setFiltering(cpuDrawn ? QSGTexture::Nearest : QSGTexture::Linear);
    return node;
}
