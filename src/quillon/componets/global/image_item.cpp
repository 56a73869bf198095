#include "quillon/componets/global/image_item.h"

#include <QHash>
#include <QMutex>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QSharedPointer>
#include <QThreadPool>
#include <QWaitCondition>
#include <QWeakPointer>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using TexturePtr = QSharedPointer<QSGTexture>;

// The textures alive in each window, by the image's cache key. Render threads (one per
// window at most) look them up; a texture goes with the last node that shows it, on the
// render thread, and the window's entry with the window.
struct SharedTextures {
    QMutex mutex;
    QHash<const QQuickWindow *, QHash<qint64, QWeakPointer<QSGTexture>>> byWindow;
};

SharedTextures &shared()
{
    static auto *s = new SharedTextures; // lives as long as the process: render threads may outlive statics
    return *s;
}

TexturePtr textureFor(QQuickWindow *window, const QImage &image)
{
    SharedTextures &s = shared();
    QMutexLocker lock(&s.mutex);
    auto it = s.byWindow.find(window);
    if (it == s.byWindow.end()) {
        it = s.byWindow.insert(window, {});
        QObject::connect(window, &QObject::destroyed, [window] {
            QMutexLocker l(&shared().mutex);
            shared().byWindow.remove(window);
        });
    }
    QHash<qint64, QWeakPointer<QSGTexture>> &textures = it.value();
    if (TexturePtr alive = textures.value(image.cacheKey()).toStrongRef())
        return alive;
    TexturePtr made(window->createTextureFromImage(image));
    if (!made)
        return {};
    textures.removeIf([](const auto &entry) { return entry.value().isNull(); });
    textures.insert(image.cacheKey(), made);
    return made;
}

// Keeps the texture its image nodes show for as long as the node lives; one image node
// for each piece of the picture (one, or up to nine around a stretching column and row).
class PictureNode : public QSGNode {
public:
    std::vector<QSGImageNode *> pieces;
    TexturePtr texture;
    qint64 key = 0;
};

// Where the picture's pixels go along one axis: spans of source pixels and of item units.
struct Span {
    double from, to; // source pixels
    double at, end;  // item units
};

std::vector<Span> spansOf(int source, int target, int stretch, double dpr)
{
    // target is the item's extent in pixels; the stretching line takes up what the image lacks
    if (stretch < 0 || stretch >= source || target <= source)
        return {{0, double(source), 0, target / dpr}};
    const int extra = target - source;
    std::vector<Span> spans;
    if (stretch > 0)
        spans.push_back({0, double(stretch), 0, stretch / dpr});
    spans.push_back({double(stretch), stretch + 1.0, stretch / dpr, (stretch + 1 + extra) / dpr});
    if (stretch + 1 < source)
        spans.push_back({stretch + 1.0, double(source), (stretch + 1 + extra) / dpr, target / dpr});
    return spans;
}

// Pictures are drawn ahead on threads of their own: a frame's sync waits for them, so
// they must not queue behind the program's longer work on the global pool.
QThreadPool &picturePool()
{
    static auto *pool = new QThreadPool; // kept to the end, like the caches it fills
    return *pool;
}

} // namespace

// Work started ahead for one item's picture. The frame waits for it (the pool's threads
// draw nothing else), so a picture is never drawn twice at once; work for inputs that
// changed since is taken back if it has not started, else left to end on its own.
struct MyImageItem::Ahead {
    QMutex mutex;
    QWaitCondition finished;
    bool dropped = false, started = false, done = false;

    // false when the work was taken back before it started
    bool begin()
    {
        QMutexLocker lock(&mutex);
        started = !dropped;
        return started;
    }
    void end()
    {
        QMutexLocker lock(&mutex);
        done = true;
        finished.wakeAll();
    }
    void waitForIt()
    {
        QMutexLocker lock(&mutex);
        while (!done)
            finished.wait(&mutex);
    }
    void drop()
    {
        QMutexLocker lock(&mutex);
        if (!started) {
            dropped = true;
            done = true;
        }
    }
};

QImage MyPictureCache::find(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    const QImage *hit = m_cache.object(key);
    return hit ? *hit : QImage();
}

void MyPictureCache::keep(const QString &key, const QImage &image)
{
    QMutexLocker lock(&m_mutex);
    m_cache.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

QImage MyPicture::widened(const QImage &image, int at, int repeat, Qt::Orientation lines)
{
    const bool columns = lines == Qt::Vertical;
    if (at < 0 || at >= (columns ? image.width() : image.height()) || repeat <= 0)
        return image;
    QImage out(image.width() + (columns ? repeat : 0), image.height() + (columns ? 0 : repeat), image.format());
    if (out.isNull())
        return {};
    out.setDevicePixelRatio(image.devicePixelRatio());
    if (!columns) {
        const size_t bytes = size_t(std::min(image.bytesPerLine(), out.bytesPerLine()));
        for (int y = 0; y < out.height(); ++y) {
            const int from = y <= at ? y : (y <= at + repeat ? at : y - repeat);
            std::memcpy(out.scanLine(y), image.constScanLine(from), bytes);
        }
        return out;
    }
    const int right = image.width() - at - 1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        std::copy(src, src + at + 1, dst);
        std::fill(dst + at + 1, dst + at + 1 + repeat, src[at]);
        std::copy(src + at + 1, src + at + 1 + right, dst + at + 1 + repeat);
    }
    return out;
}

QImage MyPicture::filled(QSize pixels) const
{
    QImage out = widened(image, stretchColumn, pixels.width() - image.width(), Qt::Vertical);
    return widened(out, stretchRow, pixels.height() - out.height(), Qt::Horizontal);
}

MyImageItem::MyImageItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

QSGNode *MyImageItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<PictureNode *>(old);
    QQuickWindow *w = window();
    const double dpr = w ? w->effectiveDevicePixelRatio() : 1.0;
    if (const std::shared_ptr<Ahead> ahead = std::exchange(m_ahead, nullptr))
        ahead->waitForIt();
    const MyPicture shown = w && width() > 0 && height() > 0 ? picture(dpr) : MyPicture();
    const QImage &image = shown.image;
    if (image.isNull()) {
        delete node;
        return nullptr;
    }
    // whole device pixels, as a painted item's canvas: its pieces are then copied pixel for pixel
    const QSize pixels = (QSizeF(width(), height()) * dpr).toSize();
    const std::vector<Span> columns = spansOf(image.width(), pixels.width(), shown.stretchColumn, dpr);
    const std::vector<Span> rows = spansOf(image.height(), pixels.height(), shown.stretchRow, dpr);
    const size_t count = columns.size() * rows.size();
    // Pieces are only made with their node: the software renderer places a child added
    // to a node already shown as if it hung from the window's root.
    if (node && node->pieces.size() != count) {
        delete node;
        node = nullptr;
    }
    if (!node) {
        node = new PictureNode;
        for (size_t i = 0; i < count; ++i) {
            QSGImageNode *piece = w->createImageNode();
            piece->setOwnsTexture(false);
            node->appendChildNode(piece);
            node->pieces.push_back(piece);
        }
    }
    if (!node->texture || node->key != image.cacheKey()) {
        TexturePtr texture = textureFor(w, image);
        if (!texture) {
            delete node;
            return nullptr;
        }
        for (QSGImageNode *piece : node->pieces)
            piece->setTexture(texture.get());
        node->texture = std::move(texture); // the one shown before goes now, if no other node shows it
        node->key = image.cacheKey();
    }
    const QSGTexture::Filtering filtering = smooth() ? QSGTexture::Linear : QSGTexture::Nearest;
    size_t i = 0;
    for (const Span &r : rows)
        for (const Span &c : columns) {
            QSGImageNode *piece = node->pieces[i++];
            // A stretched piece repeats alike lines, so the nearest pixel is exact; smoothed,
            // the software renderer would also blend it across an item's fractional position,
            // which it rounds away for the pieces copied as they are, and their edges would step.
            const bool stretched = (c.to - c.from) * 1.5 < (c.end - c.at) * dpr || (r.to - r.from) * 1.5 < (r.end - r.at) * dpr;
            piece->setFiltering(stretched ? QSGTexture::Nearest : filtering);
            piece->setSourceRect(QRectF(c.from, r.from, c.to - c.from, r.to - r.from));
            piece->setRect(QRectF(c.at, r.at, c.end - c.at, r.end - r.at));
        }
    return node;
}

void MyImageItem::pictureChanged()
{
    update();
    polish();
}

void MyImageItem::updatePolish()
{
    // the inputs changed again: what was started for the old ones is not waited for
    if (const std::shared_ptr<Ahead> old = std::exchange(m_ahead, nullptr))
        old->drop();
    QQuickWindow *w = window();
    if (!w || width() <= 0 || height() <= 0 || !isVisible())
        return;
    std::function<void()> work = pictureAhead(w->effectiveDevicePixelRatio());
    if (!work)
        return;
    auto ahead = std::make_shared<Ahead>();
    m_ahead = ahead;
    picturePool().start([ahead, work = std::move(work)] {
        if (!ahead->begin())
            return;
        work();
        ahead->end();
    });
}

void MyImageItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        pictureChanged();
}

void MyImageItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        pictureChanged();
}
