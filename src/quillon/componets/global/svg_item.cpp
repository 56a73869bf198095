/*
 * Paints an SVG from the program's resources into an image of a given pixel size, tints it if
 * asked and keeps the result in one cache shared by the whole process. The setters store a
 * property, emit changed() and call pictureChanged(). picture() renders at the item's present
 * size, while pictureAhead() returns a job that does the same render early, so that picture() can
 * then find it in the cache.
 */
#include "quillon/componets/global/svg_item.h"

#include <QFile>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace {
MyPictureCache &cache()
{
    static auto *c = new MyPictureCache(8 * 1024); // kilobytes; kept to the end, as workers may draw late
    return *c;
}

QString keyOf(const QString &source, QSize pixels, const QColor &color, int tint, bool cover)
{
    return QStringLiteral("%1|%2x%3|%4|%5|%6")
        .arg(source)
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(color.rgba())
        .arg(tint)
        .arg(cover);
}

QString fileOf(const QString &source)
{
    return QStringLiteral(":/assets/") + source + QStringLiteral(".svg");
}
} // namespace

MySvgPainter::MySvgPainter(QQuickItem *parent)
    : MyImageItem(parent)
{
}

void MySvgPainter::setSource(const QString &s)
{
    if (s == m_source)
        return;
    m_source = s;
    // Tells just that the file is there; a broken one shows up as a null image from render().
    m_valid = !s.isEmpty() && QFile::exists(fileOf(s));
    emit changed();
    pictureChanged();
}

void MySvgPainter::setColor(const QColor &c)
{
    if (c == m_color)
        return;
    m_color = c;
    emit changed();
    pictureChanged();
}

void MySvgPainter::setTint(Tint t)
{
    if (t == m_tint)
        return;
    m_tint = t;
    emit changed();
    pictureChanged();
}

void MySvgPainter::setCover(bool on)
{
    if (on == m_cover)
        return;
    m_cover = on;
    emit changed();
    pictureChanged();
}

QImage MySvgPainter::render(const QString &source, QSize pixels, const QColor &color, Tint tint, bool cover)
{
    if (source.isEmpty() || pixels.isEmpty())
        return {};
    const QString key = keyOf(source, pixels, color, int(tint), cover);
    if (QImage hit = cache().find(key); !hit.isNull())
        return hit;
    QSvgRenderer renderer(fileOf(source));
    if (!renderer.isValid())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QSizeF size = renderer.defaultSize();
    if (size.isEmpty())
        size = QSizeF(pixels);
    // A 100 x 50 picture in 40 x 40 pixels becomes 40 x 20 at (0, 10) when fitted, and 80 x 40 at
    // (-20, 0) with both sides cut when covering.
    const QSizeF target = size.scaled(QSizeF(pixels), cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF box((pixels.width() - target.width()) / 2, (pixels.height() - target.height()) / 2, target.width(),
        target.height());
    renderer.render(&p, box);
    if (tint != None && color.isValid()) {
        // Both modes go by the alpha already painted, so the fill has to follow the picture.
        p.setCompositionMode(tint == SourceIn ? QPainter::CompositionMode_SourceIn : QPainter::CompositionMode_SourceAtop);
        p.fillRect(image.rect(), color);
    }
    p.end();
    cache().keep(key, image);
    return image;
}

MyPicture MySvgPainter::picture(double dpr) const
{
    const QSize pixels = (QSizeF(width(), height()) * dpr).toSize();
    // shown by pixels: setting its ratio would copy the cached image
    return {render(m_source, pixels, m_color, m_tint, m_cover)};
}

std::function<void()> MySvgPainter::pictureAhead(double dpr) const
{
    // Has to be worked out as in picture(), or the job fills a key that is not asked for.
    const QSize pixels = (QSizeF(width(), height()) * dpr).toSize();
    // a picture kept already needs no worker: icons of rows made while a list scrolls mostly are
    if (m_source.isEmpty() || pixels.isEmpty()
        || !cache().find(keyOf(m_source, pixels, m_color, int(m_tint), m_cover)).isNull())
        return {};
    // Captures values instead of the item, which may change or be gone before the job runs.
    return [source = m_source, pixels, color = m_color, tint = m_tint, cover = m_cover] {
        render(source, pixels, color, tint, cover);
    };
}
